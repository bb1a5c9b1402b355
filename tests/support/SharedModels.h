#pragma once
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

// Real-world models that live beside the checkout (../shared/models). A user's
// clone may not have them; tests that need them skip with a message.
inline std::string SharedModelPath(const std::string& name)
{
    return std::string(CORVANE_SHARED_MODELS) + "/" + name;
}

inline bool SharedModelsPresent()
{
    struct stat st;
    return stat(CORVANE_SHARED_MODELS, &st) == 0 && S_ISDIR(st.st_mode);
}

#define REQUIRE_SHARED_MODELS()                                                    \
    do {                                                                           \
        if (!SharedModelsPresent())                                                \
            GTEST_SKIP() << "no ../shared/models beside the checkout; skipped";   \
    } while (0)

/*
 * Settles the thread count from the option text, the environment text or HardwareThreads, and
 * hands back complaints as text for the caller to act on. A non-empty option decides alone: even
 * when it is refused, the environment is not looked at.
 */
#include "app/ThreadCount.h"

#include <cstdlib>

#include "common/ParallelFor.h"

namespace {
// A whole number from 1 to kMaxThreads, nothing before or after it; 0 otherwise.
unsigned ParseThreads(const std::string& text)
{
    // strtoul itself would skip leading spaces and take a sign, so " 8" and "-1" are turned away
    // here.
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    // "8x" stops at the x; a number too big for unsigned long comes back as ULONG_MAX and fails
    // the limit. "0" passes but returns 0, which callers read as refused.
    if (*end != '\0' || value > kMaxThreads)
        return 0;
    return static_cast<unsigned>(value);
}

// Repeats kMaxThreads in words, so the two must change together.
const char* kRange = "a whole number from 1 to 1024";
}  // namespace

ThreadChoice ChooseThreads(const std::string& option, const char* environment)
{
    ThreadChoice choice;
    choice.threads = HardwareThreads();
    if (!option.empty()) {
        if (const unsigned n = ParseThreads(option))
            choice.threads = n;
        else
            choice.error = "--threads takes " + std::string(kRange) + ", not \"" + option + "\"";
        return choice;
    }
    if (environment != nullptr && *environment != '\0') {
        if (const unsigned n = ParseThreads(environment))
            choice.threads = n;
        else
            choice.warning = "CORVANE_THREADS is not " + std::string(kRange) + " (\"" + environment +
                             "\"); using " + std::to_string(choice.threads) + " threads";
    }
    return choice;
}

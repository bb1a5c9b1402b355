/*
 * Runs ChooseThreads over a table of option and environment texts and checks the thread count plus
 * whether an error or a warning came back. A non-empty option decides alone, and a bad one sets
 * the error; the environment counts only when the option is empty, and a bad value there gives
 * just a warning. In both cases the count falls back to HardwareThreads().
 */
#include <gtest/gtest.h>

#include <string>

#include "app/ThreadCount.h"
#include "common/ParallelFor.h"

namespace {

TEST(ThreadCount, OptionThenEnvironmentThenTheAllowedCpus)
{
    // Asked at run time, so the expected fallback fits whatever CPU set the test runs on.
    const unsigned cpus = HardwareThreads();
    struct Case {
        const char* option;
        const char* environment;  // null: unset
        unsigned threads;
        bool error;
        bool warning;
    } cases[] = {
        {"", nullptr, cpus, false, false},
        {"", "", cpus, false, false},
        {"3", nullptr, 3, false, false},
        {"3", "5", 3, false, false},
        {"3", "junk", 3, false, false},  // the option decides; the variable is not looked at
        {"", "5", 5, false, false},
        {"1024", nullptr, 1024, false, false},
        {"1025", nullptr, cpus, true, false},
        {"0", nullptr, cpus, true, false},
        {"-2", nullptr, cpus, true, false},
        {"+2", nullptr, cpus, true, false},
        {"2x", nullptr, cpus, true, false},
        {" 2", nullptr, cpus, true, false},
        {"99999999999999999999", nullptr, cpus, true, false},
        {"", "0", cpus, false, true},
        {"", "four", cpus, false, true},
        {"", "4 ", cpus, false, true},
    };
    for (const Case& c : cases) {
        const ThreadChoice choice = ChooseThreads(c.option, c.environment);
        const std::string what = std::string("option \"") + c.option + "\", environment " +
                                 (c.environment ? std::string("\"") + c.environment + "\"" : "unset");
        EXPECT_EQ(choice.threads, c.threads) << what;
        EXPECT_EQ(!choice.error.empty(), c.error) << what << ": " << choice.error;
        EXPECT_EQ(!choice.warning.empty(), c.warning) << what << ": " << choice.warning;
    }
}

}  // namespace

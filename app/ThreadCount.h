#pragma once
#include <string>

// How many threads slice layers side by side: the "--threads" value when
// given, else the CORVANE_THREADS environment variable, else every CPU the
// program may run on. The output is the same for any number.
struct ThreadChoice {
    unsigned threads = 1;
    // Set when the "--threads" value is no thread count: the run stops with it.
    std::string error;
    // Set when CORVANE_THREADS is no thread count: said once, then ignored.
    std::string warning;
};

// option: the "--threads" text ("" when not given); environment: the
// variable's value (null when unset).
ThreadChoice ChooseThreads(const std::string& option, const char* environment);

// Thread counts beyond this are refused as typing errors.
constexpr unsigned kMaxThreads = 1024;

#pragma once
#include "app/CommandLine.h"

// Exit codes of a run. 1 is also the code of the usage text.
enum ExitCode {
    kExitOk = 0,
    kExitCannotCreateOutput = 1,
    kExitWriteFailed = 2,
    kExitModelUnreadable = 3,
    kExitConversionRefused = 6,
};

// The window's road, given by the program that links the window; null in a
// build without one.
using InteractiveRoad = int (*)(const CommandLineOptions& options);

// Takes the road the options ask for and returns the process exit code. The
// head-less road builds no window and needs no display.
int RunStartup(const CommandLineOptions& options, InteractiveRoad interactive = nullptr);

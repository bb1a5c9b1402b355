#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/CommandLine.h"

// Exit codes of a run. 1 is also the code of the usage text.
enum ExitCode {
    kExitOk = 0,
    kExitCannotCreateOutput = 1,
    kExitWriteFailed = 2,
    kExitModelUnreadable = 3,
    kExitConversionRefused = 6,
};

// The window's road: the window program's own, or the head-less program's
// start of the window program; empty where there is none.
using InteractiveRoad = std::function<int(const CommandLineOptions& options)>;

// Takes the road the options ask for and returns the process exit code. The
// head-less road builds no window and needs no display.
int RunStartup(const CommandLineOptions& options, InteractiveRoad interactive = nullptr);
// The whole program for its arguments (without the program's name): the usage
// text on standard error for help (exit code 1), else RunStartup.
int RunCommandLine(const std::vector<std::string>& args, const InteractiveRoad& interactive);

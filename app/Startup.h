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

// Takes the road the options ask for and returns the process exit code.
int RunStartup(const CommandLineOptions& options);

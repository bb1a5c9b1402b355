#pragma once
#include "app/CommandLine.h"

// The interactive road: the window with the named files loaded as models, the
// event loop until the last window closes; its result is the exit code.
int RunWindow(const CommandLineOptions& options);

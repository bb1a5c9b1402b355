#pragma once
#include <string>
#include <vector>

#include "app/CommandLine.h"

class MainWindow;

// Reads the command line's files as models into the window. Returns what the
// window is to say it did not understand: the command line's problems, less
// those of arguments like options that turned out to name a file.
std::vector<std::string> ReadCommandLineFiles(MainWindow& window, const CommandLineOptions& options);

// The interactive road: the window with the named files loaded as models, the
// event loop until the last window closes; its result is the exit code.
int RunWindow(const CommandLineOptions& options);

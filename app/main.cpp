/*
 * Parses the arguments after the program name, then either prints the usage and exits with 1 or
 * lets RunStartup, given RunWindow, decide the exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Startup.h"
#include "ui/window/WindowStartup.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    ParsedCommandLine parsed = ParseCommandLine(args);
    if (parsed.show_help) {
        WriteUsage(std::cerr);
        return 1;
    }
    return RunStartup(parsed.options, &RunWindow);
}

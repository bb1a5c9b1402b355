// The program as a user starts it. Head-less runs, the help and the settings
// file are done here; a window run is handed to the window program
// (WindowProgram.h), so this program links no toolkit.
#include <string>
#include <vector>

#include "app/Startup.h"
#include "app/WindowProgram.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return RunCommandLine(args, [&args](const CommandLineOptions&) { return RunWindowProgram(args); });
}

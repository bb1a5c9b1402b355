// The window program, which `corvane` starts for a window run. Run by itself
// it takes the same command line and does the same as `corvane`.
#include <string>
#include <vector>

#include "app/Startup.h"
#include "ui/window/WindowStartup.h"

int main(int argc, char** argv)
{
    return RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), &RunWindow);
}

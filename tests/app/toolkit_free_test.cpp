// The head-less program loads no window toolkit, OpenGL, X11 or Lua library:
// the dynamic loader's own account of what it loaded (LD_DEBUG=libs) is read,
// so a library pulled in by any road, also a dlopen, is seen.
#include "HeadlessRun.h"

#include <regex>
#include <set>
#include <sstream>

namespace {

// The libraries the loader initialised, from its LD_DEBUG=libs lines.
std::set<std::string> LoadedLibraries(const std::string& debug)
{
    std::set<std::string> libraries;
    std::istringstream lines(debug);
    std::string line;
    const std::string mark = "calling init: ";
    while (std::getline(lines, line)) {
        const size_t at = line.find(mark);
        if (at != std::string::npos) libraries.insert(line.substr(at + mark.size()));
    }
    return libraries;
}

std::set<std::string> ToolkitLibraries(const std::set<std::string>& libraries)
{
    static const std::regex toolkit("lib(fltk|GL|GLU|GLX|OpenGL|X11|Xext|Xft|Xrender|Xfixes|xcb|lua)[^/]*$");
    std::set<std::string> found;
    for (const std::string& library : libraries)
        if (std::regex_search(library, toolkit)) found.insert(library);
    return found;
}

std::string Listed(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) text += name + "\n";
    return text;
}

class ToolkitFree : public HeadlessRun {
protected:
    // Runs the program with the loader saying what it loads; the program's
    // own standard error comes first in the same file.
    int RunLoading(const std::string& args, const std::string& program = CORVANE_BINARY)
    {
        const std::string cmd = "cd '" + dir + "' && exec timeout 60 env -u DISPLAY LD_DEBUG=libs '" + program +
                                "' " + args + " > stdout.txt 2> stderr.txt";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

}  // namespace

TEST_F(ToolkitFree, HeadlessConversionAndHelpLoadNoToolkit)
{
    ASSERT_EQ(RunLoading("-t -i box.stl -o box.gcode"), 0) << Stderr();
    EXPECT_TRUE(Exists(dir + "/box.gcode"));
    const std::set<std::string> converting = LoadedLibraries(Stderr());
    ASSERT_FALSE(converting.empty()) << "the loader said nothing: " << Stderr();
    EXPECT_EQ(Listed(ToolkitLibraries(converting)), "");

    EXPECT_EQ(RunLoading("-h"), 1);
    EXPECT_NE(Stderr().find("Usage: corvane"), std::string::npos);
    EXPECT_EQ(Listed(ToolkitLibraries(LoadedLibraries(Stderr()))), "");
}

#ifdef CORVANE_WINDOW_BUILT
// A window run starts the window program, which does load the toolkit: the
// check above would see it. Without a display it stops as it always has.
TEST_F(ToolkitFree, AWindowRunStartsTheWindowProgramWithTheToolkit)
{
    EXPECT_EQ(RunLoading("box.stl"), 1);
    EXPECT_NE(Stderr().find("corvane: no display to show the window on; run it head-less with -t"),
              std::string::npos)
        << Stderr();
    EXPECT_NE(Listed(ToolkitLibraries(LoadedLibraries(Stderr()))).find("libfltk"), std::string::npos)
        << Listed(LoadedLibraries(Stderr()));
}
#endif

// The program alone, without the window program beside it: head-less runs
// work, a window run says there is no window.
TEST_F(ToolkitFree, WithoutTheWindowProgramOnlyTheWindowRunIsRefused)
{
    const std::string alone = dir + "/alone";
    ASSERT_EQ(mkdir(alone.c_str(), 0755), 0);
    ASSERT_EQ(std::system(("cp '" CORVANE_BINARY "' '" + alone + "/corvane'").c_str()), 0);
    EXPECT_EQ(RunLoading("", alone + "/corvane"), 1);
    EXPECT_NE(Stderr().find("corvane: this build has no window; run it head-less with -t"), std::string::npos)
        << Stderr();
    EXPECT_EQ(RunLoading("-t -i box.stl -o box.gcode", alone + "/corvane"), 0) << Stderr();
    EXPECT_TRUE(Exists(dir + "/box.gcode"));
}

// An install puts the window program where the program looks for it: beside
// it. A window run of the installed program then starts it (and stops, with
// no display, as it always has); a build without the window installs the
// program alone, which says so.
TEST_F(ToolkitFree, AnInstallPutsTheWindowProgramBesideTheProgram)
{
    const std::string prefix = dir + "/installed";
    const std::string install = "'" CMAKE_PROGRAM "' --install '" CORVANE_BUILD_DIR "' --prefix '" + prefix +
                                "' > '" + dir + "/install.txt' 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    const std::string bin = prefix + "/bin";
    ASSERT_TRUE(Exists(bin + "/corvane"));
    EXPECT_EQ(RunLoading("-t -i box.stl -o box.gcode", bin + "/corvane"), 0) << Stderr();
    EXPECT_EQ(RunLoading("box.stl", bin + "/corvane"), 1);
#ifdef CORVANE_WINDOW_BUILT
    EXPECT_TRUE(Exists(bin + "/corvane-window"));
    EXPECT_NE(Stderr().find("corvane: no display to show the window on; run it head-less with -t"),
              std::string::npos)
        << Stderr();
#else
    EXPECT_FALSE(Exists(bin + "/corvane-window"));
    EXPECT_NE(Stderr().find("corvane: this build has no window; run it head-less with -t"), std::string::npos)
        << Stderr();
#endif
}

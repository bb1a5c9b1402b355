// The shell scripts run with stand-ins for the system commands they call, so
// each situation (root, sudo, neither) can be made on any machine.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ScratchFolder.h"

namespace {

class Scripts : public ScratchFolderTest {
protected:
    // A command of the stand-in folder that runs `body` as a shell script.
    void StandIn(const std::string& name, const std::string& body)
    {
        const std::string path = Path("bin/" + name);
        WriteText(path, "#!/bin/sh\n" + body + "\n");
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    }
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        ASSERT_EQ(mkdir(Path("bin").c_str(), 0755), 0);
        ASSERT_EQ(symlink("/bin/grep", Path("bin/grep").c_str()), 0);
    }
    // Runs the script with only the stand-ins on PATH (unless `environment`
    // sets another); returns its exit code.
    int Run(const std::string& script, const std::string& environment = "", const std::string& args = "")
    {
        const std::string cmd = "cd '" + dir + "' && env -i PATH='" + dir + "/bin' " + environment +
                                " /bin/sh '" CORVANE_SOURCE_DIR "/" + script + "' " + args +
                                " > stdout.txt 2> stderr.txt";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Stdout() { return ReadText(Path("stdout.txt")); }
    std::string Stderr() { return ReadText(Path("stderr.txt")); }
};

TEST_F(Scripts, InstallDepsAsRootWithSudoOrNeither)
{
    // Nothing is installed; apt-get and sudo only say that they ran.
    StandIn("dpkg-query", "exit 1");
    StandIn("apt-get", "echo \"apt-get $*\" >> \"" + dir + "/ran.txt\"");
    struct Case {
        const char* what;
        const char* uid;
        bool sudo;
        int exit;
        const char* ran;  // the first line of what ran
    } cases[] = {
        {"root", "0", false, 0, "apt-get update -qq"},
        {"a user with sudo", "1000", true, 0, "sudo apt-get update -qq"},
        {"a user without sudo", "1000", false, 1, ""},
    };
    for (const Case& c : cases) {
        StandIn("id", std::string("echo ") + c.uid);
        unlink(Path("bin/sudo").c_str());
        if (c.sudo)
            StandIn("sudo", "echo \"sudo $*\" >> \"" + dir + "/ran.txt\"");
        unlink(Path("ran.txt").c_str());
        EXPECT_EQ(Run("scripts/install-deps.sh"), c.exit) << c.what << "\n" << Stderr();
        const std::string ran = ReadText(Path("ran.txt"));
        EXPECT_EQ(ran.substr(0, ran.find('\n')), c.ran) << c.what;
        if (c.exit == 0)
            continue;
        // One line, naming every package, and nothing tried.
        const std::string said = Stderr();
        EXPECT_EQ(said.rfind("install-deps.sh: not root and no sudo; as root run: apt-get install g++ cmake ", 0), 0u)
            << said;
        for (const char* package : {" time ", " clang ", " libclang-rt-14-dev", " xvfb ", " libfltk1.3-dev "})
            EXPECT_NE(said.find(package), std::string::npos) << package << " in " << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        EXPECT_EQ(Stdout(), "") << c.what;
    }
}

TEST_F(Scripts, ComparePeersStopsWithoutGnuTime)
{
    // Everything else is there: the system's commands and a program to time.
    EXPECT_EQ(Run("bench/compare_peers.sh", "PATH=/usr/bin:/bin CORVANE_TIME=" + dir + "/bin/no-time",
                  "/bin/true"),
              1);
    EXPECT_EQ(Stderr(), "compare_peers.sh: no GNU time at " + dir +
                            "/bin/no-time to measure with; install the package \"time\"\n");
    EXPECT_EQ(Stdout(), "") << "no table of empty columns";
}

}  // namespace

#pragma once
// Runs the real program head-less in a scratch folder, as a user would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include "ScratchFolder.h"
#include "StlWriter.h"

class HeadlessRun : public ScratchFolderTest {
protected:
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        box = dir + "/box.stl";
        ASSERT_TRUE(WriteTestFile(box, BinaryStl(BoxFacets(Vector3f(0, 0, 0), Vector3f(30, 20, 3)))));
    }
    // Runs the program in the test folder with DISPLAY unset; returns its exit
    // code (124 when it ran for a minute: a run that never ends). `before` is
    // shell text run first in the same shell (limits, traps); `args` may hold
    // redirections of its own.
    int Run(const std::string& args, const std::string& before = "")
    {
        const std::string cmd = "cd '" + dir + "' && " + (before.empty() ? "" : before + " && ") +
                                "exec timeout 60 env -u DISPLAY '" CORVANE_BINARY "' " + args +
                                " > stdout.txt 2> stderr.txt";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Stdout() { return ReadText(dir + "/stdout.txt"); }
    std::string Stderr() { return ReadText(dir + "/stderr.txt"); }

    static bool Exists(const std::string& path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }

    std::string box;
};

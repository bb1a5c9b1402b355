/*
 * Checks that an output file holds either its old text or the complete new one, and that no
 * temporary file outlives a write. The first tests drive the writer in steps, Open, Write, then
 * Commit or destruction, and compare the real file with the temporary one. The later ones use the
 * one-call form on folders that refuse the write and on leftovers planted beforehand.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <ctime>
#include <unistd.h>

#include "ScratchFolder.h"
#include "common/AtomicFile.h"

namespace {

using AtomicFileTest = ScratchFolderTest;

TEST_F(AtomicFileTest, ReplacesOnlyOnCommit)
{
    const std::string path = dir + "/out.txt";
    ASSERT_TRUE(WriteFileAtomically(path, "old"));

    AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    ASSERT_TRUE(writer.Write("new "));
    ASSERT_TRUE(writer.Write("content"));
    EXPECT_EQ(ReadText(path), "old") << "the real file must not change before the commit";
    // Taken before Commit, while the writer still has its temporary file, so that the path can be
    // probed afterwards.
    const std::string temp = writer.TemporaryPath();
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(ReadText(path), "new content");
    EXPECT_NE(access(temp.c_str(), F_OK), 0) << "no temporary file left behind";
}

TEST_F(AtomicFileTest, AbandonedWriteLeavesOldFileAndNoLitter)
{
    const std::string path = dir + "/out.txt";
    ASSERT_TRUE(WriteFileAtomically(path, "keep me"));
    // Declared outside the block because the writer's destructor, run at the closing brace without
    // a Commit, has to come before the checks.
    std::string temp;
    {
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.Open(path));
        writer.Write("half");
        temp = writer.TemporaryPath();
    }
    EXPECT_EQ(ReadText(path), "keep me");
    EXPECT_NE(access(temp.c_str(), F_OK), 0);
}

TEST_F(AtomicFileTest, MissingOrReadOnlyFolderFailsWithoutDamage)
{
    EXPECT_FALSE(WriteFileAtomically(dir + "/no/such/folder/file.txt", "x"));
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const std::string path = dir + "/out.txt";
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    // Mode 0555 forbids creating or renaming entries in the folder, though out.txt itself stays
    // writable.
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    EXPECT_FALSE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(ReadText(path), "old");
}

}  // namespace

namespace {

// A run killed between writing its temporary file and renaming it leaves the
// file behind; the next write to the same output removes it, and only it.
TEST_F(AtomicFileTest, TheNextWriteRemovesTemporariesLeftByAKilledRun)
{
    const std::string path = dir + "/out.gcode";
    // Sets access and modification time back by age seconds; utimes returns 0 on success.
    auto aged = [](const std::string& file, time_t age) {
        WriteText(file, "left over");
        const time_t then = time(nullptr) - age;
        const timeval times[2] = {{then, 0}, {then, 0}};
        return utimes(file.c_str(), times) == 0;
    };
    ASSERT_TRUE(aged(path + ".tmp-a1B2c3", 3600));
    ASSERT_TRUE(aged(path + ".tmp-Zz9Yy8", 600));
    // "recent" has six characters like "a1B2c3", so its age, not its name, must spare it.
    ASSERT_TRUE(aged(path + ".tmp-recent", 0));       // perhaps a save under way
    ASSERT_TRUE(aged(path + ".tmp-toolong1", 3600));  // not a name we make
    // Same suffix and age as the first leftover; only the output name differs.
    ASSERT_TRUE(aged(dir + "/other.gcode.tmp-a1B2c3", 3600));
    ASSERT_EQ(mkdir((path + ".tmp-folder").c_str(), 0755), 0);

    ASSERT_TRUE(WriteFileAtomically(path, "G1 X1\n"));
    EXPECT_EQ(ReadText(path), "G1 X1\n");
    EXPECT_NE(access((path + ".tmp-a1B2c3").c_str(), F_OK), 0);
    EXPECT_NE(access((path + ".tmp-Zz9Yy8").c_str(), F_OK), 0);
    for (const std::string& kept : {path + ".tmp-recent", path + ".tmp-toolong1", dir + "/other.gcode.tmp-a1B2c3",
                                   path + ".tmp-folder"})
        EXPECT_EQ(access(kept.c_str(), F_OK), 0) << kept;
}

}  // namespace

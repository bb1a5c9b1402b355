/*
 * Checks that an atomic write either replaces the target completely or leaves it as it was. Writes
 * gather in a temporary file until Commit() puts them in place of the target; a writer destroyed
 * without it removes that file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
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
    const std::string temp = writer.TemporaryPath();
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(ReadText(path), "new content");
    EXPECT_NE(access(temp.c_str(), F_OK), 0) << "no temporary file left behind";
}

TEST_F(AtomicFileTest, AbandonedWriteLeavesOldFileAndNoLitter)
{
    const std::string path = dir + "/out.txt";
    ASSERT_TRUE(WriteFileAtomically(path, "keep me"));
    // Declared outside the block, because the path is checked after the writer's destructor has
    // run at the closing brace.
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
    // Mode 0555 stops new files from being created in the folder but leaves the mode of out.txt
    // alone, so overwriting it in place would be noticed.
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    EXPECT_FALSE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(ReadText(path), "old");
}

}  // namespace

// A program read from its file in pieces, as the head-less print does: the
// same lines as the window's text gives, at any size, and a print from it.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "PrinterRig.h"
#include "ScratchFolder.h"
#include "printer/PrintJobLines.h"
#include "printer/PrintSource.h"

namespace {

// Writes short programs to a scratch folder, opens them with OpenPrintFile and compares the counts
// and lines that come back with what was written. Later tests hand the opened source on, first to
// a PrintJobLines and then to a whole print against the fake firmware. A source gives its totals
// before the first Next, so the tests check Lines and Sendable first and drain it afterwards.
class PrintSourceTest : public ScratchFolderTest {
protected:
    std::string Write(const std::string& text, const std::string& name = "job.gcode")
    {
        const std::string path = Path(name);
        // Binary mode keeps each CR and LF as given. The temporary stream closes at the end of
        // this statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::vector<std::string> All(PrintSource& s)
    {
        std::vector<std::string> lines;
        std::string line;
        while (s.Next(line))
            lines.push_back(line);
        return lines;
    }
};

TEST_F(PrintSourceTest, LinesAsTheWindowsTextGivesThem)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
        // Lines with something left once comments and blanks are taken off: "G1 X1 ; move" counts,
        // "" and "   " do not.
        int sendable;
    };
    // A line that is only a comment vanishes, while an empty line further down stays and is
    // counted. At the very start the rules differ: a lone "G", or one or two empty lines, leave no
    // trace.
    const Case cases[] = {
        {"line ends", "G21\r\nG90\nG1 X1\rG1 X2", {"G21", "G90", "G1 X1", "G1 X2"}, 4},
        {"comments out, empty lines counted", ";head\nG21\n\n; a comment\nG1 X1 ; move\n   \n",
         {"G21", "", "G1 X1 ; move", "   "}, 2},
        {"a first line shorter than two characters", "G\nG1 X1\n", {"G1 X1"}, 1},
        {"two empty lines first", "\n\nG1 X1\n", {"G1 X1"}, 1},
        {"one empty line first", "\nG1 X1\n", {"G1 X1"}, 1},
        {"nothing", "", {}, 0},
        {"CR LF at the end only", "G1 X1\r\n", {"G1 X1"}, 1},
    };
    for (const Case& c : cases) {
        std::string error;
        auto source = OpenPrintFile(Write(c.text), error);
        ASSERT_TRUE(source) << c.name << ": " << error;
        EXPECT_EQ(source->Lines(), static_cast<int>(c.lines.size())) << c.name;
        EXPECT_EQ(source->Sendable(), c.sendable) << c.name;
        EXPECT_EQ(All(*source), c.lines) << c.name;
        // The window's text, held in memory, gives the same.
        auto text = TextPrintSource(c.text);
        EXPECT_EQ(text->Lines(), static_cast<int>(c.lines.size())) << c.name;
        EXPECT_EQ(text->Sendable(), c.sendable) << c.name;
        EXPECT_EQ(All(*text), c.lines) << c.name;
    }
}

TEST_F(PrintSourceTest, ALineEndAcrossTwoPiecesIsOneLineEnd)
{
    // The reader takes 1 MiB at a time: put a CR LF across the first boundary.
    std::string text;
    std::vector<std::string> lines;
    // Each round adds at most 11 bytes, so the loop stops 30 to 40 bytes short of 1 MiB, leaving
    // room for one padded line.
    while (text.size() < (1u << 20) - 40) {
        lines.push_back("G1 X" + std::to_string(lines.size()));
        text += lines.back() + "\r\n";
    }
    // Sized so that the CR is the last byte of the first MiB and its LF the first byte of the
    // next. Taken as two line ends, they would add an empty line and fail both checks below.
    const std::string pad(((1u << 20) - 1) - text.size(), 'Y');
    lines.push_back("G1 " + pad.substr(3));
    text += lines.back() + "\r\n";
    ASSERT_EQ(text[(1u << 20) - 1], '\r');
    for (int i = 0; i < 10; ++i) {
        lines.push_back("G1 Z" + std::to_string(i));
        text += lines.back() + "\r\n";
    }
    std::string error;
    auto source = OpenPrintFile(Write(text), error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->Lines(), static_cast<int>(lines.size()));
    EXPECT_EQ(All(*source), lines);
}

TEST_F(PrintSourceTest, WhatCannotBePrintedSaysWhy)
{
    std::string error;
    int tooLong = 0;
    EXPECT_FALSE(OpenPrintFile(Write("G21\nG1 X" + std::string(70000, '1') + "\n"), error, &tooLong));
    EXPECT_EQ(tooLong, 2);
    EXPECT_NE(error.find("Line 2 of"), std::string::npos) << error;
    EXPECT_NE(error.find("is longer than 64 KiB"), std::string::npos) << error;
    EXPECT_FALSE(OpenPrintFile(dir, error));
    EXPECT_EQ(error, "Error reading file: " + dir);
    EXPECT_FALSE(OpenPrintFile(Path("missing.gcode"), error));
}

TEST_F(PrintSourceTest, AStreamedJobHoldsOnlyTheLinesItMayBeAskedFor)
{
    std::string text;
    const int count = 3 * PrintJobLines::kHistory;
    for (int i = 0; i < count; ++i)
        text += "G1 X" + std::to_string(i) + (i % 10 == 0 ? "\n\n" : "\n");
    std::string error;
    PrintJobLines job;
    job.Stream(OpenPrintFile(Write(text), error));
    job.Seal();
    ASSERT_EQ(job.Sendable(), count);
    ASSERT_NE(job.Text(count - 1), nullptr);
    EXPECT_EQ(*job.Text(count - 1), "G1 X" + std::to_string(count - 1));
    EXPECT_EQ(job.ProgramLine(11), 13);  // the empty lines after X0 and X10 count in the program
    job.Forget(count - 1);
    EXPECT_EQ(job.Text(0), nullptr) << "far below what the firmware took: let go";
    // A line kHistory below the forgotten mark must still be there, since a resend may name it.
    ASSERT_NE(job.Text(count - 1 - PrintJobLines::kHistory), nullptr);
    EXPECT_EQ(job.Text(count), nullptr);
}

TEST_F(PrintSourceTest, APrintFromAFileRunsEveryLineOnceOnADamagedWire)
{
    FakeFirmwareOptions o;
    o.corruptRate = 0.02;
    o.replyDamageRate = 0.02;
    o.receiveBufferBytes = 64;
    o.seed = 3;
    PrinterRig rig(std::make_shared<FakeFirmware>(o));
    ASSERT_TRUE(rig.ConnectDirect("fake"));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.serial.FirmwareIdentified(); }, 5000));
    const int count = 3000;
    std::string text;
    // 100 and 37 share no factor, so an X and Y pair comes back only after 3700 lines and all 3000
    // texts differ.
    for (int i = 0; i < count; ++i)
        text += "G1 X" + std::to_string(i % 100) + " Y" + std::to_string(i % 37) + "\n";
    std::string error;
    auto source = OpenPrintFile(Write(text), error);
    ASSERT_TRUE(source) << error;
    rig.serial.ResetPrint();
    // Sets the firmware's line number to -1, so that the first program line goes out as number 0.
    rig.serial.SendNumberedLine("M110", -1);
    rig.serial.BeginPrint(std::move(source));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.serial.Stats().printsFinished == 1; }, 600000))
        << rig.serial.PrintFailure();
    EXPECT_TRUE(rig.firmware->ExecutedExactlyOnce(count));
    EXPECT_EQ(rig.serial.PrintProgress().total, 0) << "the job is let go once done";
}

}  // namespace

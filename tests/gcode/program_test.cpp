/*
 * Checks that GCode reads a file into commands, bounds and display text, and that it measures the
 * length of a path. A successful Read replaces the old commands and text; a failed one must leave
 * everything as it was. The file tests write their content through TempFile, which has to outlive
 * the call to Read. One test sends the output of MakeText back through Read, so writer and parser
 * are checked against each other.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "common/TextBuffer.h"
#include "gcode/GCode.h"
#include "gcode/MakeText.h"

namespace {

// A file of its own in the temporary folder, removed at the end of the test.
class TempFile {
public:
    // The process id and the test name keep tests that run in parallel apart. Two objects within
    // one test would share a path, and outside a running test there is no current_test_info to
    // ask.
    explicit TempFile(const std::string& content)
        : m_path(testing::TempDir() + "corvane_gcode_" + std::to_string(getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name() + ".gcode")
    {
        // Binary mode keeps the line ends exactly as given. The unnamed stream closes at the end
        // of the statement, so the content is on disk before Read opens the file.
        std::ofstream(m_path, std::ios::binary) << content;
    }
    // Also runs when an ASSERT leaves the test early.
    ~TempFile() { std::remove(m_path.c_str()); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace

TEST(GCodeRead, FileOfCommentsGivesNoCommandsButAllItsText)
{
    TempFile file("; one\n;two\n\n(three)\n");
    GCode program;
    // A leftover command and old text, to show that Read clears both even when the file yields no
    // commands.
    program.commands.emplace_back();
    PlainTextBuffer result("old text");
    EXPECT_TRUE(program.Read(result, file.Path()));
    EXPECT_TRUE(program.commands.empty());
    EXPECT_EQ(result.Text(), "; one\n;two\n\n(three)\n");
    // Without moves the box stays inside out, with Min above Max, so that the first move to arrive
    // would set both corners.
    EXPECT_EQ(program.Min, Vector3f(1e8f, 1e8f, 1e8f));
    EXPECT_EQ(program.Max, Vector3f(-1e8f, -1e8f, -1e8f));
}

TEST(GCodeRead, MovesSetTheBoundsAndEveryLineEndsWithALineFeed)
{
    // Windows line ends, and a last line without one.
    TempFile file("G21\r\nG1 X10 Y20 Z0.4\r\nM104 S200\r\nG0 X-150 Y0\r\nG1 X-5 Y4 Z2 E3");
    GCode program;
    PlainTextBuffer result;
    ASSERT_TRUE(program.Read(result, file.Path()));
    EXPECT_EQ(result.Text(), "G21\nG1 X10 Y20 Z0.4\nM104 S200\nG0 X-150 Y0\nG1 X-5 Y4 Z2 E3\n");
    // Five lines give three commands: M104 is unknown to the parser and the move to X-150 is
    // dropped, yet both remain in the text.
    ASSERT_EQ(program.commands.size(), 3u);
    EXPECT_EQ(program.commands[0].kind, CommandKind::MetricUnits);
    EXPECT_EQ(program.commands[2].e, 3.0f);
    // The metric-units command's (-1, -1, -1) is not a move and does not widen the box.
    EXPECT_EQ(program.Min, Vector3f(-5, 4, 0.4f));
    EXPECT_EQ(program.Max, Vector3f(10, 20, 2));
    // The middle of the box: (-5 + 10) / 2 = 2.5, (4 + 20) / 2 = 12 and (0.4 + 2) / 2 = 1.2.
    EXPECT_EQ(program.Center, Vector3f(2.5f, 12, 1.2f));
}

TEST(GCodeRead, CarriageReturnAloneEndsALine)
{
    // Mixes the line ends: a lone \r ends a line, \r\r leaves an empty one, and \r\n counts once.
    TempFile file("G21\rG1 X10 Y20 Z0.4\r\rM104 S0\rM107\r\nG1 X1");
    GCode program;
    PlainTextBuffer result;
    ASSERT_TRUE(program.Read(result, file.Path()));
    EXPECT_EQ(result.Text(), "G21\nG1 X10 Y20 Z0.4\n\nM104 S0\nM107\nG1 X1\n");  // the heater-off is not lost
    // Each line parsed as its own: both moves are there.
    ASSERT_EQ(program.commands.size(), 3u);
    EXPECT_EQ(program.commands[1].where, Vector3f(10, 20, 0.4f));
    EXPECT_EQ(program.commands[2].where.x, 1.0f);
}

TEST(GCodeRead, MissingFileLeavesTheProgramAndTheTextAlone)
{
    GCode program;
    // Values set by hand, so that any clearing done before the file is known to open would show.
    program.commands.emplace_back(CommandKind::LinearMove, Vector3f(1, 2, 3), 100.0f, 0.5f);
    program.Max = Vector3f(7, 8, 9);
    PlainTextBuffer result("old text");
    // The folder does not exist, so opening must fail.
    EXPECT_FALSE(program.Read(result, testing::TempDir() + "no_such_dir/none.gcode"));
    ASSERT_EQ(program.commands.size(), 1u);
    EXPECT_EQ(program.commands[0].where, Vector3f(1, 2, 3));
    EXPECT_EQ(program.Max, Vector3f(7, 8, 9));
    EXPECT_EQ(result.Text(), "old text");
    EXPECT_FALSE(program.Read(testing::TempDir() + "no_such_dir/none.gcode"));
    EXPECT_EQ(program.commands.size(), 1u);
}

TEST(GCodeRead, WrittenTextReadsBackToTheSameMoves)
{
    // The layer change is written as "G1 Z0.8 F70" and therefore reads back as a linear move.
    std::vector<Command> written = {
        Command(CommandKind::LinearMove, {12.5f, 30, 0.4f}, 2300, 7.25f),
        Command(CommandKind::LinearMove, {20, 30, 0.4f}, 2300, 7.25f),
        Command(CommandKind::LayerChange, {0, 0, 0.8f}, 70, 7.25f),
        Command(CommandKind::LinearMove, {20, 35.5f, 0.8f}, 1800, 9.5f),
    };
    std::string text;
    MakeText(written, text, "; start", "", "; end", {});
    TempFile file(text);
    GCode program;
    ASSERT_TRUE(program.Read(file.Path()));
    ASSERT_EQ(program.commands.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(program.commands[i].kind, CommandKind::LinearMove) << i;
        // This relies on MakeText having changed the list: the layer change started with x and y
        // of 0 and now holds (20, 30, 0.8), which is what the parser arrives at. E is not
        // compared, because the second move writes none and reads back as -1.
        EXPECT_EQ(program.commands[i].where, written[i].where) << i;
        EXPECT_EQ(program.commands[i].f, written[i].f) << i;
    }
}

TEST(GCodeLength, MeasuresTheDrawnRangeFromTheOrigin)
{
    GCode program;
    using K = CommandKind;
    program.commands = {
        Command(K::LinearMove, {3, 4, 0}, 0, 1),          // 5
        Command(K::ExtrusionStart, {100, 100, 100}, 0, -1),  // does not move the position
        Command(K::RapidMove, {3, 4, 12}, 0, -1),         // 12
        Command(K::CoolingFanOn, {-1, -1, -1}, 0, -1),    // moves the position, draws nothing
        Command(K::FullLinearMove, {2, -1, -1}, 0, -1),   // 3
        Command(K::ExtrusionStop, {50, 50, 50}, 0, -1),
        Command(K::LinearMove, {2, 2, 3}, 0, -1),         // 5
        Command(K::LayerChange, {2, 2, 9}, 0, -1),        // not a drawn line
        Command(K::LinearMove, {2, 2, 10}, 0, -1),        // 1
        Command(K::LinearMove, {2, 2, 20}, 0, -1),        // 10
    };
    EXPECT_DOUBLE_EQ(program.PathLength(0, 1), 36.0);
    // From command 5 on, starting at the origin: |(2,2,3)| + 1 + 10.
    EXPECT_NEAR(program.PathLength(0.5f, 1), std::sqrt(17.0) + 11.0, 1e-5);
    // An empty range has no length, although the program has moves.
    EXPECT_EQ(program.PathLength(0, 0), 0.0);
    EXPECT_EQ(program.PathLength(-3, 7), 36.0);  // fractions beyond 0..1 are clamped
    // The length is divided by 1000, and 0.036 / 200 gives the 0.00018 hours. The feeds in the
    // list are 0, so the time does not come from them.
    EXPECT_EQ(program.LengthText(0, 1), "Length: 0.036 - 0.00018 Hour.");
    EXPECT_EQ(GCode().LengthText(0, 1), "Length: 0 - 0 Hour.");
}

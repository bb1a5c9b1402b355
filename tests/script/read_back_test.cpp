/*
 * Compares two ways of turning a script's result text into a program: the read-back in memory that
 * RunLua does, and GCode::Read on a file holding the same bytes. The first test runs an empty
 * script, so the text set beforehand is the only input, and then compares both the text and the
 * parsed commands. The second test runs a script from inside the scratch folder and checks that a
 * tmp.gcode already there keeps its content.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <unistd.h>
#include <vector>

#include "RecordingAlerts.h"
#include "ScratchFolder.h"
#include "app/AppController.h"
#include "common/TextBuffer.h"
#include "gcode/GCode.h"
#include "script/RunLua.h"

namespace {

void ExpectSameProgram(const GCode& a, const GCode& b)
{
    // Asserted because the loop indexes b by a's count. A failed ASSERT leaves only this helper,
    // so the calling test goes on to its next text.
    ASSERT_EQ(a.commands.size(), b.commands.size());
    for (size_t i = 0; i < a.commands.size(); ++i) {
        SCOPED_TRACE("command " + std::to_string(i));
        EXPECT_EQ(a.commands[i].kind, b.commands[i].kind);
        EXPECT_EQ(a.commands[i].where, b.commands[i].where);
        EXPECT_EQ(a.commands[i].f, b.commands[i].f);
        EXPECT_EQ(a.commands[i].e, b.commands[i].e);
        EXPECT_EQ(a.commands[i].comment, b.commands[i].comment);
    }
    EXPECT_EQ(a.Min, b.Min);
    EXPECT_EQ(a.Max, b.Max);
    EXPECT_EQ(a.Center, b.Center);
}

using ReadBackTest = ScratchFolderTest;

// What a script leaves is read back in memory; it must give what writing the
// text to a file and reading that file gives.
TEST_F(ReadBackTest, ScriptOutputReadsAsTheSameBytesFromAFile)
{
    // The text with zero bytes passes its length, 24, because a string built from the literal
    // alone would end after the 8 characters before the first zero.
    const std::vector<std::string> texts = {
        "",
        "\n\n",
        "G1 X10 Y20 Z0.4 F1500 E2\nG0 X-5 Y3\n",
        "G21\r\nG1 X1 Y2 Z3\r\nM101\r\nG1 X4 Y5 E1.5\r\nM103\r\n",  // CR LF line ends
        "G1 X1 Y1\nG1 X2 Y2",                                    // no line end at the end
        "G1 X1\rG1 X2\r\n\r",                                    // lone carriage returns
        std::string("G1 X1 Y1\0 junk\nG1 X2\0Y3\n", 24),         // zero bytes
        "; only a comment\n(another)\nM104 S200\nG92 E0\nM106\nM107\nT0\nG1 F3000\n",
        "G1 Xabc Y\nG2 X1 Y1 I1 J1\nG1 X1e3 Y-2.5e-1 Z.5\n",   // lines the parser turns down
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE("text: " + text);
        AlertLog alerts;
        AppController app;
        app.console.alerts = &alerts;
        app.console.result.SetText(text);
        RunLua(app, "");

        const std::string file = Path("same.gcode");
        WriteText(file, text);
        GCode fromFile;
        // Starts with other content, so the comparison below also fails if Read adds to the buffer
        // instead of replacing it.
        PlainTextBuffer fileText("old");
        ASSERT_TRUE(fromFile.Read(fileText, file));

        EXPECT_EQ(app.console.result.Ref(), fileText.Ref());
        ExpectSameProgram(app.process.gcode, fromFile);
    }
}

TEST_F(ReadBackTest, NoScratchFileIsWritten)
{
    const std::string scratch = Path("tmp.gcode");
    WriteText(scratch, "the user's own file\n");
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The working folder belongs to the whole process, so it is put back before the checks; a
    // relative path used by RunLua would meet the user's file here.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    AppController app;
    RunLua(app, "base:AddText('G1 X1 Y1\\n')");
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(ReadText(scratch), "the user's own file\n");
    EXPECT_EQ(app.process.gcode.commands.size(), 1u);
}

}  // namespace

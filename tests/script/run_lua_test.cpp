/*
 * Runs scripts against an AppController and checks three outcomes: the alerts shown, the result
 * text and the program read back from it. The ScriptTest cases edit the text through the global
 * base, while the ScriptModelTest cases also load a box model and convert it. Several tests put a
 * known text in the result first, so that a change the script should not make is visible. The
 * read-back follows a failed script as well as a finished one, which is why the error cases check
 * the number of moves too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "ScriptTest.h"
#include "StlWriter.h"

namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

TEST_F(ScriptTest, EmptyScriptShowsNothingAndRereadsTheUnchangedText)
{
    app.console.result.SetText("G1 X10 Y20 Z0.4\n; note\nG1 X30 Y20");
    Run("");
    EXPECT_TRUE(alerts.messages.empty());
    EXPECT_EQ(Result(), "G1 X10 Y20 Z0.4\n; note\nG1 X30 Y20\n") << "as a file read ends every line";
    EXPECT_EQ(Moves(), 2u);
    // The largest value on each axis: X 30 from the second move, Y 20 from both, and Z 0.4 from
    // the first, since the second names no Z.
    EXPECT_EQ(app.process.gcode.Max, Vector3f(30, 20, 0.4f));
}

TEST_F(ScriptTest, PrintHelloWritesToStandardOutputAndLeavesTheResult)
{
    app.console.result.SetText("G1 X1 Y1\n");
    // Standard output is captured around the run only, so the comparison sees the script's line
    // and nothing printed by the test itself.
    CaptureStdout();
    Run("print_hello(3)");
    EXPECT_EQ(GetCapturedStdout(), "hello world 3\n");
    EXPECT_TRUE(alerts.messages.empty());
    EXPECT_EQ(Result(), "G1 X1 Y1\n");
}

TEST_F(ScriptTest, ClearAndOneLineGiveExactlyThatLineAndOneMove)
{
    app.console.result.SetText("G1 X1 Y1\nG1 X2 Y2\nG1 X3 Y3\n");
    Run("base:ClearGCode()\nbase:AddText(\"G1 X5 Y6 Z0.3 F1500 E1\\n\")");
    EXPECT_TRUE(alerts.messages.empty());
    EXPECT_EQ(Result(), "G1 X5 Y6 Z0.3 F1500 E1\n");
    ASSERT_EQ(app.process.gcode.commands.size(), 1u);
    EXPECT_EQ(app.process.gcode.commands[0].where, Vector3f(5, 6, 0.3f));
}

TEST_F(ScriptTest, TextsWithZeroBytesAndNumbersArriveWhole)
{
    // Lua strings carry their length; a zero byte must not cut the text.
    Run("base:ClearGCode() base:AddText('a\\0b\\n') base:AddText(42)");
    EXPECT_TRUE(alerts.messages.empty());
    // The 7 bytes are a, zero, b, line end, 4, 2, line end. The script adds 42 as a number without
    // a line end; the last one comes from the read-back.
    EXPECT_EQ(Result(), std::string("a\0b\n42\n", 7));
}

TEST_F(ScriptTest, ErrorsShowLuasMessageWithItsLine)
{
    struct Case {
        const char* what;
        const char* script;
        const char* alert;
    };
    // Lua names a chunk by its first line and adds "..." when more lines follow, so only the
    // scripts of several lines show the dots. Level 0 in error() leaves out the position, which is
    // why those alerts hold the bare message. An error value that is a table has no text to show,
    // and the alert ends after "Error: ".
    const std::vector<Case> cases = {
        {"syntax error", "base:AddText('a'\nx = 1",
         "Error: [string \"base:AddText('a'...\"]:2: ')' expected (to close '(' at line 1) near 'x'"},
        {"missing method", "base:AddText('')\nbase:NoSuch()",
         "Error: [string \"base:AddText('')...\"]:2: attempt to call method 'NoSuch' (a nil value)"},
        {"wrong argument type", "base:AddText(nil)",
         "Error: [string \"base:AddText(nil)\"]:1: bad argument #1 to 'AddText' (string expected, got nil)"},
        {"method called without self", "base.AddText('x')",
         "Error: [string \"base.AddText('x')\"]:1: bad argument #1 to 'AddText' "
         "(ModelViewController expected, got string)"},
        {"print_hello without a number", "print_hello('three')",
         "Error: [string \"print_hello('three')\"]:1: bad argument #1 to 'print_hello' (number expected, got string)"},
        {"percent signs shown literally", "error('100% %s %d done', 0)", "Error: 100% %s %d done"},
        {"a number as the error value", "error(42, 0)", "Error: 42"},
        {"a table as the error value", "error({})", "Error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one app and one alert list, so both are reset; otherwise a second alert
        // would be counted against the wrong script.
        alerts.messages.clear();
        app.console.result.SetText("G1 X1 Y1\n");
        Run(c.script);
        ASSERT_EQ(alerts.messages.size(), 1u);
        EXPECT_EQ(alerts.messages[0], c.alert);
        EXPECT_EQ(Result(), "G1 X1 Y1\n") << "a failing script changes nothing it did not do";
        EXPECT_EQ(Moves(), 1u) << "the program is read back after an error too";
    }
}

TEST_F(ScriptTest, RuntimeErrorKeepsWhatRanBeforeItAndNamesItsLine)
{
    Run("base:ClearGCode()\n"
        "base:AddText('G1 X1 Y1\\n')\n"
        "base:AddText('G1 X2 Y2\\n')\n"
        "local t = nil\n"
        "t.field = 1\n"
        "base:AddText('G1 X3 Y3\\n')\n");
    ASSERT_EQ(alerts.messages.size(), 1u);
    EXPECT_EQ(alerts.messages[0], "Error: [string \"base:ClearGCode()...\"]:5: attempt to index local 't' (a nil value)");
    EXPECT_EQ(Result(), "G1 X1 Y1\nG1 X2 Y2\n");
    EXPECT_EQ(Moves(), 2u);
}

TEST_F(ScriptTest, SyntaxErrorRunsNothingOfTheScript)
{
    app.console.result.SetText("G1 X1 Y1\n");
    Run("base:ClearGCode()\nfor i = 1, 3 do\n");
    ASSERT_EQ(alerts.messages.size(), 1u);
    EXPECT_EQ(alerts.messages[0],
              "Error: [string \"base:ClearGCode()...\"]:3: 'end' expected (to close 'for' at line 2) near '<eof>'");
    EXPECT_EQ(Result(), "G1 X1 Y1\n");
}

TEST_F(ScriptTest, EveryRunStartsFromAFreshState)
{
    // Leaves three kinds of damage behind: a new global, a method removed from the class and a
    // library function removed. The second run uses all three, so a state shared between runs
    // would fail at one of them.
    Run("leftover = 'G1 X9 Y9\\n'\n"
        "ModelViewController.AddText = nil\n"
        "string.format = nil\n");
    ASSERT_TRUE(alerts.messages.empty());
    Run("base:ClearGCode()\n"
        "assert(leftover == nil, 'a global survived')\n"
        "base:AddText(string.format('G1 X%d Y%d\\n', 1, 2))\n");
    // The streamed part is evaluated only when the expectation fails, so messages[0] is read only
    // when there is a message.
    EXPECT_TRUE(alerts.messages.empty()) << alerts.messages[0];
    EXPECT_EQ(Result(), "G1 X1 Y2\n");
}

TEST_F(ScriptTest, TheLibrariesScriptsNeedAreOpen)
{
    Run("for _, name in ipairs({'string', 'table', 'io', 'os', 'math', 'coroutine'}) do\n"
        "  assert(type(_G[name]) == 'table', name .. ' missing')\n"
        "end\n"
        "assert(type(debug.traceback) == 'function')\n"
        "assert(type(ModelViewController.ReadStl) == 'function')\n");
    EXPECT_TRUE(alerts.messages.empty()) << alerts.messages[0];
}

class ScriptModelTest : public ScratchFolderTest {
protected:
    // Members are destroyed in reverse order, so alerts, declared before app, outlives the app
    // whose console points to it.
    ScriptModelTest() { app.console.alerts = &alerts; }
    AlertLog alerts;
    AppController app;
};

TEST_F(ScriptModelTest, ReadsAndConvertsAModel)
{
    const std::string box = Path("box.stl");
    ASSERT_TRUE(WriteTestFile(box, BinaryStl(BoxFacets(Vector3f(0, 0, 0), Vector3f(10, 10, 2)))));
    // The path is pasted between single quotes of a Lua string, so this relies on a scratch path
    // without quotes or backslashes.
    RunLua(app, "base:ReadStl('" + box + "')\nbase:ConvertToGCode()\n");
    EXPECT_TRUE(alerts.messages.empty());
    ASSERT_EQ(app.process.rfo.objects.size(), 1u);
    EXPECT_EQ(app.process.rfo.objects[0].files.size(), 1u);

    // The same conversion without a script.
    AppController direct;
    // A separate controller makes the same two calls from C++, and the texts must match in full.
    // This catches a binding that skips a step or leaves something of its own in the result.
    ASSERT_TRUE(direct.ReadStl(box));
    ASSERT_TRUE(direct.ConvertToGCode());
    EXPECT_EQ(app.console.result.Ref(), direct.console.result.Ref());
    EXPECT_FALSE(app.process.gcode.commands.empty());
    // The box is 2 high, so the bound of 2.5 leaves half a unit above its top for the highest
    // move.
    EXPECT_LT(app.process.gcode.Max.z, 2.5f);
}

TEST_F(ScriptModelTest, MissingModelLeavesTheProjectAndTheScriptGoesOn)
{
    RunLua(app, "base:ReadStl('" + Path("missing.stl") + "')\nbase:ClearGCode()\nbase:AddText('after')\n");
    // The failed read adds no object and raises no Lua error, so the two lines after it still run
    // and the text becomes "after" with the line end of the read-back.
    EXPECT_TRUE(app.process.rfo.objects.empty());
    EXPECT_EQ(app.console.result.Ref(), "after\n");
    // rfind with position 0 can match only at the start, so npos means that the message does not
    // begin with "Error: ".
    for (const std::string& m : alerts.messages)
        EXPECT_EQ(m.rfind("Error: ", 0), std::string::npos) << "the reader's own report, not a script error: " << m;
}

TEST_F(ScriptModelTest, RunAskedForDuringAConversionIsRefused)
{
    // The window handles its events between layers; a click on "Run" then
    // must not touch the result the conversion is about to replace.
    struct ClickRunBetweenLayers : NullProgress {
        AppController* app = nullptr;
        // If this run were let through, it would empty the result in the middle of the conversion
        // and put its own move there.
        void HandlePendingEvents() override { RunLua(*app, "base:ClearGCode() base:AddText('G1 X1 Y1')"); }
    } progress;
    progress.app = &app;
    app.console.progress = &progress;

    const std::string box = Path("box.stl");
    ASSERT_TRUE(WriteTestFile(box, BinaryStl(BoxFacets(Vector3f(0, 0, 0), Vector3f(10, 10, 2)))));
    ASSERT_TRUE(app.ReadStl(box));
    ASSERT_TRUE(app.ConvertToGCode());
    // At least one refusal must be there, or the loop below would pass without checking anything
    // and without showing that the handler ran.
    ASSERT_FALSE(alerts.messages.empty());
    for (const std::string& m : alerts.messages)
        EXPECT_EQ(m, "A conversion is running.");
    EXPECT_EQ(app.console.result.Ref().rfind(app.process.GCodeStartText, 0), 0u) << "the conversion's text, whole";
}

}  // namespace

/*
 * Checks how a running script is interrupted: by the user's stop, by a request for a second run,
 * and by a C++ exception thrown from the result buffer. ScriptedProgress takes the window's place
 * and counts each round of events; StopRequested compares that count with stopAfter. The tests set
 * these fields before a run and read the count afterwards, which tells when the stop was noticed.
 * In each case the text written before the interruption must stay and be read back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include "ScriptTest.h"
#include "common/Progress.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// The window's progress bar as a running script sees it: events handled on
// request, and a stop that the user asks for after a number of them.
class ScriptedProgress : public NullProgress {
public:
    void HandlePendingEvents() override
    {
        // A script that ignores the stop would hang the test program instead.
        if (++eventRounds > 10000) {
            std::fprintf(stderr, "the script never stopped\n");
            std::abort();
        }
        if (onEvents)
            onEvents();
    }
    // The user's stop, seen once or for as long as it is asked.
    bool StopRequested() override
    {
        // With stopAfter 3, the answer is no after rounds 1 and 2 and yes from round 3 on. With
        // onlyOnce set, the first yes marks reported and every later answer is no, so whoever asks
        // has to remember it.
        const bool stop = stopAfter >= 0 && eventRounds >= stopAfter && !(onlyOnce && reported);
        reported = reported || stop;
        return stop;
    }

    int eventRounds = 0;
    // A negative value means that no stop is ever asked for; 0 means that the very first question
    // gets a yes, before any round of events.
    int stopAfter = -1;
    bool onlyOnce = false;
    bool reported = false;
    std::function<void()> onEvents;
};

class ControlTest : public ScriptTest {
protected:
    void SetUp() override { app.console.progress = &progress; }
    ScriptedProgress progress;
};

TEST_F(ControlTest, StopEndsAnEndlessLoopWhateverCatchesIt)
{
    struct Case {
        const char* what;
        const char* script;
    };
    // Each script first adds one move, which must survive the stop, and then tries to keep going:
    // by catching errors, by moving the loop into a coroutine, or by looping inside an error
    // handler.
    const Case cases[] = {
        {"plain loop", "base:AddText('G1 X1 Y1\\n')\nwhile true do end"},
        {"loop that swallows errors", "base:AddText('G1 X1 Y1\\n')\n"
                                      "while true do pcall(function() while true do end end) end"},
        {"loop in coroutines", "base:AddText('G1 X1 Y1\\n')\n"
                               "local spin = coroutine.create(function() while true do end end)\n"
                               "while true do coroutine.resume(spin) spin = coroutine.create(function() end) end"},
        {"error handler that loops", "base:AddText('G1 X1 Y1\\n')\n"
                                     "xpcall(function() error('x') end, function() while true do end end)"},
        {"error handler that loops on the stop", "base:AddText('G1 X1 Y1\\n')\n"
                                                 "xpcall(function() while true do end end, function() while true do end end)"},
        {"handler that catches the stop again", "base:AddText('G1 X1 Y1\\n')\n"
                                                "local function h() return select(2, xpcall(error, h)) end\n"
                                                "while true do xpcall(function() while true do end end, h) end"},
    };
    for (const Case& c : cases) {
      // Reporting the stop just once is the harder mode: a pcall may catch the first error, and
      // asking again would then give no, so the run must hold on to the stop by itself.
      for (const bool onlyOnce : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (onlyOnce ? ", stop reported once" : ", stop reported until the end"));
        app.console.result.SetText("");
        alerts.messages.clear();
        // One progress object serves all the runs. A count left over would bring the stop too
        // early, and reported left true would hide it in the mode that gives it once, until the
        // round limit aborts the program.
        progress.eventRounds = 0;
        progress.stopAfter = 3;
        progress.onlyOnce = onlyOnce;
        progress.reported = false;
        Run(c.script);
        ASSERT_EQ(alerts.messages.size(), 1u);
        EXPECT_EQ(alerts.messages[0], "Error: script stopped");
        EXPECT_EQ(progress.eventRounds, 3) << "the stop is seen at the round that brings it";
        EXPECT_EQ(Result(), "G1 X1 Y1\n");
        EXPECT_EQ(Moves(), 1u);
      }
    }
}

// Between two rounds of the hook a loop may make thousands of calls, each of
// them long (a conversion): the stop is asked after every call as well.
TEST_F(ControlTest, StopIsSeenAfterTheBoundCallItCameIn)
{
    // At 0 the condition already holds with no round counted, so the first question asked after a
    // bound call gets the stop.
    progress.stopAfter = 0;
    progress.onlyOnce = true;
    Run("base:ClearGCode()\nwhile true do base:AddText('G1 X1 Y1\\n') end");
    ASSERT_EQ(alerts.messages.size(), 1u);
    EXPECT_EQ(alerts.messages[0], "Error: script stopped");
    EXPECT_EQ(progress.eventRounds, 0) << "seen before the hook's first round";
    EXPECT_EQ(Result(), "") << "the stop came with the first call, ClearGCode";
}

TEST_F(ControlTest, LongScriptLetsTheWindowHandleEventsAndFinishes)
{
    // About 4 instructions per pass: 1,000,000 passes are some 40 rounds of events.
    Run("local n = 0\nfor i = 1, 1000000 do n = n + i end\nbase:AddText(tostring(n))");
    EXPECT_TRUE(alerts.messages.empty());
    EXPECT_EQ(Result(), "500000500000\n");
    // Some 40 rounds for about 4,000,000 instructions make one round per 100,000. The bounds are
    // wide because the number of instructions in a pass is only an estimate.
    EXPECT_GE(progress.eventRounds, 20);
    EXPECT_LE(progress.eventRounds, 100);
}

TEST_F(ControlTest, WithoutAWindowTheHookNeverStops)
{
    // With no progress object there is nobody to ask for events or a stop, yet the loop is as long
    // as the one above, so the hook still comes due many times.
    app.console.progress = nullptr;
    Run("local n = 0\nfor i = 1, 1000000 do n = n + 1 end\nbase:AddText(tostring(n))");
    EXPECT_TRUE(alerts.messages.empty());
    EXPECT_EQ(Result(), "1000000\n");
}

TEST_F(ControlTest, RunAskedForWhileAScriptRunsIsRefused)
{
    progress.onEvents = [this] {
        progress.onEvents = nullptr;
        RunLua(app, "base:AddText('nested\\n')");
    };
    // The empty loop only has to last until one round of events comes, since the nested run is
    // requested there. Had no round come, the alert expected below would be missing.
    Run("base:ClearGCode()\nfor i = 1, 300000 do end\nbase:AddText('G1 X1 Y1\\n')");
    ASSERT_EQ(alerts.messages.size(), 1u);
    EXPECT_EQ(alerts.messages[0], "A script is running.");
    EXPECT_EQ(Result(), "G1 X1 Y1\n");
}

// The "Result" text of a window whose buffer cannot grow past a point.
class FullBuffer : public PlainTextBuffer {
public:
    void Append(std::string_view text) override
    {
        // Throws before anything is appended, so a refused text leaves the buffer as it was. The
        // trigger is a word and not a size, which lets a script choose the call that fails.
        if (text.find("overflow") != std::string_view::npos)
            throw std::length_error("result buffer full");
        PlainTextBuffer::Append(text);
    }
};

TEST(ScriptExceptions, ExceptionEndsTheScriptOnStandardErrorAndKeepsWhatRan)
{
    struct Case {
        const char* what;
        const char* script;
    };
    // In the second case, print would write to standard output if pcall caught the exception and
    // returned. The empty capture below shows that the exception ends the script even from inside
    // pcall.
    const Case cases[] = {
        {"direct call", "base:AddText('G1 X1 Y1\\n')\nbase:AddText('overflow')\nbase:AddText('G1 X2 Y2\\n')"},
        {"call inside pcall", "base:AddText('G1 X1 Y1\\n')\n"
                              "print(pcall(base.AddText, base, 'overflow'))\nbase:AddText('G1 X2 Y2\\n')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the host's result buffer with the one that throws. The host is declared before
        // the app, which is given a reference to it, and so outlives it.
        struct FullHost : ConsoleHost {
            FullBuffer buffer;
            TextBuffer& Result() override { return buffer; }
        } host;
        const FullBuffer& buffer = host.buffer;
        AppController app(host);
        RecordingAlerts alerts;
        CaptureStderr();
        ::testing::internal::CaptureStdout();
        RunLua(app, c.script);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "nothing after the failed call runs";
        // The exception's own text goes to standard error, ended by a line end, and no alert is
        // shown, unlike for a Lua error.
        EXPECT_EQ(GetCapturedStderr(), "result buffer full\n");
        EXPECT_TRUE(alerts.messages.empty()) << alerts.messages[0];
        EXPECT_EQ(buffer.Ref(), "G1 X1 Y1\n");
        EXPECT_EQ(app.process.gcode.commands.size(), 1u) << "read back after the exception";
    }
}

}  // namespace

/*
 * Lets a script build 50 moves and start printing them, with a fake channel and firmware in place
 * of a printer. RunLua returns before the print is done; the test then drives the host's timers
 * until the firmware has executed the lines, and compares them with what the script wrote.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FakeChannel.h"
#include "RecordingAlerts.h"
#include "app/AppController.h"
#include "script/RunLua.h"

namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

TEST(ScriptPrint, PrintConnectsSendsTheScriptsLinesAndReturns)
{
    AlertLog alerts;
    ConsoleHost host{/*manualClock=*/true, nullptr};
    host.alerts = &alerts;
    TimerLoop& timers = host.timers;
    FakeChannelFactory channels;
    channels.firmware = std::make_shared<FakeFirmware>(FakeFirmwareOptions{});
    channels.timers = &timers;
    AppController app(host, channels.Make());
    app.process.FileLogginEnabled = false;
    app.process.m_sPortName = "fake";

    CaptureStdout();
    RunLua(app, "base:ClearGCode()\n"
                "for i = 1, 50 do base:AddText(string.format('G1 X%d Y%d F1800\\n', i, 2 * i)) end\n"
                "base:Print()\n"
                "print_hello(50)\n");
    EXPECT_EQ(GetCapturedStdout(), "hello world 50\n") << "the script goes on while the printer connects";
    EXPECT_TRUE(alerts.messages.empty()) << alerts.messages[0];

    const FakeFirmware& firmware = *channels.firmware;
    // Waits for at least 50 lines, with 60000 as the bound, so a stalled print fails here instead
    // of hanging. The exact count is checked afterwards to catch extra lines.
    ASSERT_TRUE(timers.RunUntil([&] { return firmware.Executed().size() >= 50; }, 60000));
    const auto executed = firmware.Executed();
    ASSERT_EQ(executed.size(), 50u);
    EXPECT_TRUE(firmware.ExecutedExactlyOnce(50));
    EXPECT_EQ(executed.front().second, "G1 X1 Y2 F1800");
    EXPECT_EQ(executed.back().second, "G1 X50 Y100 F1800");
}

}  // namespace

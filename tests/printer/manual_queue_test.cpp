// Manual commands (jog, home, heat, typed GCode, custom buttons) under the
// print's flow control: queued while the firmware is busy, sent within the
// line window and byte budget, between print lines, never dropped.
#include <gtest/gtest.h>

#include <memory>

#include "PrinterRig.h"
#include "RecordingAlerts.h"

namespace {

// Sprinter with its 64-byte ring that drops what does not fit, a 16-move
// planner and slow moves: pressing buttons faster than it moves fills it.
FakeFirmwareOptions BusySprinter()
{
    FakeFirmwareOptions o;
    o.receiveBufferBytes = 64;
    o.plannerSlots = 16;
    o.commandSlots = 5;
    o.moveTimeUs = 200000;  // a fifth of a second per move
    return o;
}

struct ManualQueue : ::testing::Test {
    void Connect(FakeFirmwareOptions o)
    {
        rig = std::make_unique<PrinterRig>(std::make_shared<FakeFirmware>(o));
        ASSERT_TRUE(rig->ConnectDirect("fake"));
        ASSERT_TRUE(rig->RunUntil([&] { return rig->serial.FirmwareIdentified(); }, 5000));
    }
    std::unique_ptr<PrinterRig> rig;
};

TEST_F(ManualQueue, JogsWhileTheFirmwareIsBusyAllRunInOrder)
{
    Connect(BusySprinter());
    std::vector<std::string> pressed;
    // Numbered moves would be print lines; manual moves go bare, so every one
    // of them is a raw command of the firmware.
    for (int i = 0; i < 30; ++i) {
        const std::string line = "G1 X" + std::to_string(i % 7) + " Y" + std::to_string(i % 5) + " F3000";
        pressed.push_back(line);
        EXPECT_TRUE(rig->serial.SendRawLine(line));
    }
    EXPECT_GT(rig->serial.ManualWaiting(), 0) << "the firmware cannot take 30 lines at once";
    auto jogs = [&] {
        std::vector<std::string> out;
        for (const std::string& c : rig->firmware->RawCommands())
            if (c.compare(0, 3, "G1 ") == 0)
                out.push_back(c);
        return out;
    };
    ASSERT_TRUE(rig->RunUntil([&] { return jogs().size() >= pressed.size(); }, 60000)) << jogs().size();
    EXPECT_EQ(jogs(), pressed);
    EXPECT_EQ(rig->firmware->GetCounts().overflows, 0) << "the receive ring overflowed: lines were lost";
    EXPECT_LE(rig->serial.Stats().maxBytesInFlight, 63u);
    const auto ui = rig->ui.Snapshot();
    EXPECT_GT(ui.mostCommandsWaiting, 0);
    EXPECT_EQ(ui.commandsWaiting, 0);
}

TEST_F(ManualQueue, CommandsGoBetweenPrintLinesAndThePrintStaysWhole)
{
    FakeFirmwareOptions o = BusySprinter();
    o.moveTimeUs = 20000;
    Connect(o);
    const int lines = 200;
    for (int i = 0; i < lines; ++i)
        rig->serial.QueueLine("G1 X" + std::to_string(i % 50) + " Y" + std::to_string(i % 30));
    rig->serial.BeginPrint();
    ASSERT_TRUE(rig->RunUntil([&] { return rig->firmware->Executed().size() >= 50; }, 30000));
    for (const char* c : {"M106 S255", "M104 S200", "M107"})
        EXPECT_TRUE(rig->serial.SendRawLine(c));
    ASSERT_TRUE(rig->RunUntil([&] { return rig->serial.Stats().printsFinished == 1; }, 120000));
    EXPECT_TRUE(rig->firmware->ExecutedExactlyOnce(lines));
    std::vector<std::string> raw = rig->firmware->RawCommands();
    std::vector<std::string> manual(raw.end() - 3, raw.end());
    EXPECT_EQ(manual, (std::vector<std::string>{"M106 S255", "M104 S200", "M107"}));
    EXPECT_EQ(rig->firmware->GetCounts().overflows, 0);
}

TEST_F(ManualQueue, AFullQueueRefusesWithAMessageAndAnImmediateLineGoesPastIt)
{
    FakeFirmwareOptions silent;
    silent.silent = true;  // takes everything, answers nothing: the queue only grows
    rig = std::make_unique<PrinterRig>(std::make_shared<FakeFirmware>(silent));
    ASSERT_TRUE(rig->ConnectDirect("fake"));
    RecordingAlerts alerts;
    int accepted = 0;
    for (int i = 0; i < 260; ++i)
        accepted += rig->serial.SendRawLine("G1 X" + std::to_string(i)) ? 1 : 0;
    EXPECT_EQ(rig->serial.ManualWaiting(), RepRapSerial::kMaxManualWaiting);
    EXPECT_EQ(rig->serial.Stats().manualRefused, 260 - accepted);
    EXPECT_GT(rig->serial.Stats().manualRefused, 0);
    ASSERT_FALSE(alerts.messages.empty());
    EXPECT_NE(alerts.messages.front().find("200 commands are waiting"), std::string::npos) << alerts.messages.front();
    rig->SkipWire();
    rig->serial.SendImmediately("M112");  // what the emergency stop sends
    EXPECT_EQ(rig->NextWireLine(), "M112");
    EXPECT_EQ(rig->serial.ManualWaiting(), RepRapSerial::kMaxManualWaiting) << "nothing waiting was dropped";
}

}  // namespace

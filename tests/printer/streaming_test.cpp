// Whole prints against the fake firmware with faults injected on the way: every
// line must be executed exactly once and in order, in each reply style.
#include <gtest/gtest.h>

#include <cstdio>

#include "FakePrinter.h"
#include "PrinterRig.h"
#include "printer/WireLine.h"

namespace {

std::vector<std::string> MakeProgram(int lines)
{
    std::vector<std::string> program;
    for (int i = 0; i < lines; ++i) {
        char text[96];
        // Lines of different lengths, some with a comment, as a slicer writes them.
        if (i % 7 == 0)
            std::snprintf(text, sizeof text, "G1 Z%d.%d F70 ; layer", i / 100, i % 10);
        else
            std::snprintf(text, sizeof text, "G1 X%d.%03d Y%d.%02d E%d.%d F1800", i % 200, i % 1000, (i * 7) % 200,
                          i % 100, i / 10, i % 10);
        program.push_back(text);
    }
    return program;
}

struct StreamCase {
    const char* name;
    FakePrinterOptions firmware;
    int window;
    int silenceKickMs;
    int lines;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

FakePrinterOptions Faulty(FakePrinterOptions::Style style, bool okAfterResend, double dropOk = 0)
{
    FakePrinterOptions o;
    o.style = style;
    o.okAfterResend = okAfterResend;
    o.corruptRate = 0.01;
    o.splitReplies = true;
    o.receiveBufferBytes = 64;
    // A busy planner holds back the "ok"; lines wait in the command buffer.
    o.plannerSlots = 8;
    o.commandSlots = 4;
    o.moveTimeUs = 50;
    o.dropOkRate = dropOk;
    o.seed = 7;
    return o;
}

class Streaming : public ::testing::TestWithParam<StreamCase> {};

TEST_P(Streaming, EveryLineExactlyOnceInOrder)
{
    const StreamCase& c = GetParam();
    const int lines = c.lines;
    FakePrinter firmware(c.firmware);
    PrinterRig rig;
    rig.serial.silenceKickMs = c.silenceKickMs;
    ASSERT_TRUE(rig.ConnectDirect(firmware.PortName(), c.window));
    const std::vector<std::string> program = MakeProgram(lines);
    for (const std::string& line : program)
        rig.serial.QueueLine(line);
    rig.serial.BeginPrint();
    const bool done = rig.RunUntil([&] { return rig.serial.Stats().printsFinished == 1; }, 60000);
    const RepRapSerial::Statistics host = rig.serial.Stats();
    const FakePrinter::Counts faults = firmware.GetCounts();
    std::printf("[%s] faults injected %ld (corrupted %ld, receive overruns %ld losing %ld bytes, dropped oks %ld); "
                "firmware resend requests %ld; host rewinds %ld, stale requests %ld, silence kicks %ld, "
                "print lines sent %ld for %d\n",
                c.name, faults.Faults(), faults.corrupted, faults.overflows, faults.droppedBytes, faults.droppedOks,
                faults.resendRequests, host.rewinds, host.staleRequests, host.silenceKicks, host.numberedLinesSent,
                lines);
    ASSERT_TRUE(done) << "print did not finish; next line " << rig.serial.NextLine();
    EXPECT_TRUE(firmware.WaitForExecuted(lines, 10000));
    const auto executed = firmware.Executed();
    ASSERT_EQ(executed.size(), static_cast<size_t>(lines));
    for (int i = 0; i < lines; ++i) {
        ASSERT_EQ(executed[i].first, i);
        ASSERT_EQ(executed[i].second, CleanLineText(program[i])) << "line " << i;
    }
    EXPECT_LE(host.maxInFlight, c.window);
    // A window no larger than the firmware's command buffer never overruns its
    // receive buffer, unless answers were lost and the window had to be guessed.
    if (static_cast<size_t>(c.window) <= c.firmware.commandSlots && c.firmware.dropOkRate == 0) {
        EXPECT_EQ(faults.overflows, 0);
    }
    EXPECT_GT(faults.Faults(), 0);
    // Each fault costs a rewind or two, not a storm.
    EXPECT_LE(host.rewinds, 2 * faults.Faults() + 2);
    EXPECT_LE(host.numberedLinesSent, lines + (c.window + 1) * (2 * faults.Faults() + 2));
}

using Style = FakePrinterOptions::Style;
INSTANTIATE_TEST_SUITE_P(
    Faults, Streaming,
    ::testing::Values(StreamCase{"sprinter_ok", Faulty(Style::Sprinter, true), 4, 10000, 20000},
                      // The "ok" for the last copy counts as part of a request here, so
                      // the end waits for the silence kick: shortened to keep the test quick.
                      StreamCase{"sprinter_no_ok", Faulty(Style::Sprinter, false), 4, 1000, 20000},
                      StreamCase{"teacup", Faulty(Style::Teacup, true), 4, 10000, 20000},
                      StreamCase{"sprinter_lost_oks", Faulty(Style::Sprinter, true, 0.002), 4, 300, 20000}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

}  // namespace

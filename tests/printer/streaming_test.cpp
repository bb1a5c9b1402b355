// Whole prints against the fake firmware with faults injected on the way: every
// line must be executed exactly once and in order, in each reply style, within
// what the firmware can buffer. The fake channel runs them in simulated time;
// two of them also run over a pty through the real serial channel.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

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
    bool pty;  // the real serial channel over a pty, in real time
    FakePrinterOptions firmware;
    int lines;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

using Style = FakeFirmwareOptions::Style;

FakePrinterOptions Faulty(Style style, double corrupt, double dropOk = 0)
{
    FakePrinterOptions o;
    o.style = style;
    o.corruptRate = corrupt;
    o.dropOkRate = dropOk;
    o.splitReplies = true;
    if (style == Style::Sprinter) {
        // A busy planner holds back the "ok" and stops the reading; bytes
        // beyond the 64-byte ring are lost.
        o.receiveBufferBytes = 64;
        o.plannerSlots = 16;
        o.commandSlots = 5;
    } else {
        o.checkLineNumbers = false;
        o.plannerSlots = 8;
        o.commandSlots = 1;
    }
    o.moveTimeUs = 2000;
    o.seed = 7;
    return o;
}

FakePrinterOptions DamagedReplies(Style style, double corrupt, double replies)
{
    FakePrinterOptions o = Faulty(style, corrupt);
    o.replyDamageRate = replies;
    return o;
}

FakePrinterOptions NoOkAfterResend()
{
    FakePrinterOptions o = Faulty(Style::Sprinter, 0.02);
    o.okAfterResend = false;
    return o;
}

class Streaming : public ::testing::TestWithParam<StreamCase> {};

TEST_P(Streaming, EveryLineExactlyOnceInOrder)
{
    const StreamCase& c = GetParam();
    std::unique_ptr<FakePrinter> pty;
    std::unique_ptr<PrinterRig> rig;
    FakeFirmware* firmware;
    if (c.pty) {
        FakePrinterOptions fast = c.firmware;
        fast.moveTimeUs = 50;  // real time here
        pty = std::make_unique<FakePrinter>(fast);
        rig = std::make_unique<PrinterRig>();
        firmware = &pty->Firmware();
        ASSERT_TRUE(rig->ConnectDirect(pty->PortName()));
    } else {
        rig = std::make_unique<PrinterRig>(std::make_shared<FakeFirmware>(c.firmware));
        firmware = rig->firmware.get();
        ASSERT_TRUE(rig->ConnectDirect("fake"));
    }
    ASSERT_TRUE(rig->RunUntil([&] { return rig->serial.FirmwareIdentified(); }, 5000));
    const std::vector<std::string> program = MakeProgram(c.lines);
    for (const std::string& line : program)
        rig->serial.QueueLine(line);
    const uint64_t start = rig->timers.Now();
    rig->serial.BeginPrint();
    const bool done = rig->RunUntil([&] { return rig->serial.Stats().printsFinished == 1; }, 600000);
    const RepRapSerial::Statistics host = rig->serial.Stats();
    const FakeFirmware::Counts faults = firmware->GetCounts();
    std::printf("[%s] %d lines in %.1f s%s; faults %ld (damaged %ld, damaged replies %ld, ring overruns %ld, lost "
                "oks %ld, lines swallowed %ld); firmware requests %ld; host rewinds %ld, stale %ld, probes %ld, "
                "lines lost and re-sent %ld, print lines sent %ld, most in flight %d lines / %zu bytes; distrusted %ld, "
                "doubtful oks %ld, stray oks %ld\n",
                c.name, c.lines, (rig->timers.Now() - start) / 1000.0, c.pty ? "" : " (simulated)", faults.Faults(),
                faults.corrupted, faults.damagedReplies, faults.overflows, faults.droppedOks, faults.swallowed,
                faults.resendRequests,
                host.rewinds, host.staleRequests, host.probes, host.lostLines, host.numberedLinesSent,
                host.maxInFlight, host.maxBytesInFlight, host.invalidRequests, host.doubtfulOks, host.strayOks);
    ASSERT_TRUE(done) << "print did not finish; next line " << rig->serial.NextLine();
    EXPECT_TRUE(firmware->WaitForExecuted(c.lines, 10000));
    const auto executed = firmware->Executed();
    ASSERT_EQ(executed.size(), static_cast<size_t>(c.lines));
    // Teacup takes a line whose '*' was damaged without a checksum, as the
    // damage left it; its number still tells whether it ran once, in order.
    const bool teacup = c.firmware.style == Style::Teacup;
    long damagedRun = 0;
    for (int i = 0; i < c.lines; ++i) {
        ASSERT_EQ(executed[i].first, i);
        if (executed[i].second != CleanLineText(program[i])) {
            EXPECT_TRUE(teacup) << "line " << i << ": " << executed[i].second;
            ++damagedRun;
        }
    }
    EXPECT_LE(damagedRun, faults.corrupted);
    // Within the budget the firmware's receive ring never overruns.
    EXPECT_LE(host.maxBytesInFlight, 63u);
    EXPECT_EQ(faults.overflows, 0);
    EXPECT_LE(host.maxInFlight, c.firmware.style == Style::Teacup ? 1 : 4);
    if (c.firmware.corruptRate > 0 || c.firmware.dropOkRate > 0 || c.firmware.replyDamageRate > 0) {
        EXPECT_GT(faults.Faults(), 0);
    }
    // Each damaged line costs a rewind, not a storm.
    EXPECT_LE(host.rewinds, 3 * faults.Faults());
    // One more: the last line, sent again so that the firmware confirms it.
    EXPECT_LE(host.numberedLinesSent, c.lines + 1 + 4 * (3 * faults.Faults()));
    // Probes only where an answer was really lost (a lost "ok", or a line swallowed or
    // destroyed beyond recognition), never as a habit.
    EXPECT_LE(host.probes, 2 * (faults.droppedOks + faults.corrupted) + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Streaming,
    ::testing::Values(StreamCase{"sprinter_clean", false, Faulty(Style::Sprinter, 0), 20000},
                      StreamCase{"sprinter_damaged", false, Faulty(Style::Sprinter, 0.02), 20000},
                      // Firmware that sends "Resend:" alone keeps one answer fewer.
                      StreamCase{"sprinter_no_ok_after_resend", false, NoOkAfterResend(), 5000},
                      StreamCase{"sprinter_lost_oks", false, Faulty(Style::Sprinter, 0, 0.002), 20000},
                      StreamCase{"teacup_damaged", false, Faulty(Style::Teacup, 0.02), 20000},
                      StreamCase{"sprinter_damaged_replies", false, DamagedReplies(Style::Sprinter, 0, 0.03), 20000},
                      StreamCase{"sprinter_damaged_both_ways", false, DamagedReplies(Style::Sprinter, 0.02, 0.02),
                                 20000},
                      StreamCase{"teacup_damaged_replies", false, DamagedReplies(Style::Teacup, 0, 0.03), 20000},
                      StreamCase{"teacup_damaged_both_ways", false, DamagedReplies(Style::Teacup, 0.02, 0.02), 20000},
                      StreamCase{"pty_sprinter_damaged", true, Faulty(Style::Sprinter, 0.02), 1000},
                      StreamCase{"pty_teacup_damaged", true, Faulty(Style::Teacup, 0.02), 1000}),
    [](const ::testing::TestParamInfo<StreamCase>& c) { return std::string(c.param.name); });

}  // namespace

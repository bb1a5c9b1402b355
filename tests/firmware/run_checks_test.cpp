// What the simulator tests conclude from the logs, on small hand-made logs: a
// checker that misses a fault would let the protocol pass unseen.
#include <gtest/gtest.h>

#include "RunChecks.h"

namespace {

WireEvent Host(double ms, const std::string& text) { return {'H', ms, text}; }
WireEvent Damaged(double ms, const std::string& text) { return {'D', ms, text}; }
WireEvent Dropped(double ms, const std::string& text) { return {'L', ms, text}; }
WireEvent Firmware(double ms, const std::string& text) { return {'F', ms, text}; }

ExecEntry Exec(long n, const std::string& text) { return {true, n, text}; }

std::string Line(long n) { return " N" + std::to_string(n) + " G1 X" + std::to_string(n) + " *" + std::to_string(n); }

TEST(RunChecks, ExecutedLogAgainstTheJob)
{
    struct Case {
        const char* what;
        std::vector<WireEvent> extraSent;
        std::vector<ExecEntry> exec;
        long duplicates, missing, orderBreaks, foreign;
    } cases[] = {
        {"each line once, in order", {}, {Exec(0, Line(0)), Exec(1, Line(1)), Exec(2, Line(2))}, 0, 0, 0, 0},
        {"a rewind runs lines again",
         {},
         {Exec(0, Line(0)), Exec(1, Line(1)), Exec(2, Line(2)), Exec(1, Line(1)), Exec(2, Line(2))},
         2, 0, 1, 0},
        {"a line never executed", {}, {Exec(0, Line(0)), Exec(2, Line(2))}, 0, 1, 1, 0},
        {"lines out of order", {}, {Exec(0, Line(0)), Exec(2, Line(2)), Exec(1, Line(1))}, 0, 0, 2, 0},
        {"a line with the next one's bytes appended",
         {},
         {Exec(0, Line(0)), Exec(1, Line(1) + Line(2)), Exec(2, Line(2))},
         0, 0, 0, 1},
        {"a line executed as bytes never sent", {}, {Exec(0, Line(0)), Exec(1, " N1 G1 X7 *1"), Exec(2, Line(2))}, 0, 0, 0, 1},
        {"damage made a line end: the part before it runs as the line",
         {Damaged(1, " N1 G1 X1 \\x0a1\\x0d")},
         {Exec(0, Line(0)), Exec(1, " N1 G1 X1 "), Exec(2, Line(2))},
         0, 0, 0, 0},
        {"damage made a ':', where Sprinter ends a line",
         {Damaged(1, " N1 G1 X1 :1")},
         {Exec(0, Line(0)), Exec(1, " N1 G1 X1 "), Exec(2, Line(2))},
         0, 0, 0, 0},
        {"the CR of a CR LF line end is not part of the line",
         {Host(1, " N1 G1 X9 *3\\x0d")},
         {Exec(0, Line(0)), Exec(1, " N1 G1 X9 *3"), Exec(2, Line(2))},
         0, 0, 0, 0},
        {"rejected lines, raw commands and the number reset do not count",
         {},
         {{false, 0, Line(0)}, Exec(-1, " N-1 M110 *15"), {true, std::nullopt, "M105"}, Exec(0, Line(0)),
          Exec(1, Line(1)), Exec(2, Line(2))},
         0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        RunRecord run;
        for (long n = 0; n < 3; ++n)
            run.wire.push_back(Host(n, Line(n)));
        run.wire.insert(run.wire.end(), c.extraSent.begin(), c.extraSent.end());
        run.exec = c.exec;
        const ExecutionSummary s = SummariseExecution(run, 3);
        EXPECT_EQ(s.duplicates, c.duplicates) << c.what;
        EXPECT_EQ(s.missing, c.missing) << c.what;
        EXPECT_EQ(s.orderBreaks, c.orderBreaks) << c.what;
        EXPECT_EQ(s.foreign, c.foreign) << c.what;
        EXPECT_EQ(s.ExactlyOnceInOrder(), c.duplicates + c.missing + c.orderBreaks + c.foreign == 0) << c.what;
    }
}

TEST(RunChecks, AfterTheLastOkOnlyProbesAndRepeatsAreAllowed)
{
    RunRecord run;
    // The last "ok" at 4000 ms draws line 3 at once; what comes later than half
    // a second after it may only probe or repeat.
    run.wire = {Host(0, Line(0)), Firmware(1000, "ok"), Host(2000, Line(1)), Host(3000, Line(2)),
                Firmware(4000, "ok T:24 @:0 B:24"), Host(4001, Line(3)), {'X', 4500, "firmware gone"},
                Dropped(6000, "M105\\x0d"), Dropped(6001, Line(1)), Dropped(6002, Line(3)), Dropped(6003, Line(4)),
                Dropped(8000, "M81")};
    EXPECT_EQ(NewLinesAfterLastOk(run), (std::vector<std::string>{Line(4), "M81"}));
}

TEST(RunChecks, WireTimesOfThePrint)
{
    RunRecord run;
    // The start is not part of the print; a firmware holding its answer back
    // for 3 s is no stall, the host waiting 2.5 s after an answer is.
    run.wire = {Host(0, " N-1 M110 *15"), Firmware(5000, "ok"),
                Host(6000, Line(0)), Host(6100, Line(1)), Firmware(9100, "ok"), Host(9101, Line(2)),
                Firmware(9200, "Resend:2"), Host(11700, Line(2)), Firmware(11800, "ok"), Firmware(11900, "ok"),
                Damaged(12000, " N-1 M110 *15")};
    const WireSummary w = SummariseWire(run, 2);
    EXPECT_EQ(w.hostLines, 6);
    EXPECT_EQ(w.damaged, 1);
    EXPECT_EQ(w.resendRequests, 1);
    EXPECT_EQ(w.firstLineMs, 6000);
    EXPECT_EQ(w.longestSilenceMs, 2500);
    EXPECT_EQ(w.silencesOver2s, 1);
    ASSERT_TRUE(w.okAfterLastSendMs.has_value());
    EXPECT_EQ(*w.okAfterLastSendMs, 11800);  // the first "ok" after line 2 went out again, not the one before
}

}  // namespace

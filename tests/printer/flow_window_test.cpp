// The protocol's table, rule by rule: what each reply does to what is owed,
// what the firmware has taken and what goes next. Each test breaks when the
// rule it names is taken out of FlowWindow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printer/FlowWindow.h"

namespace {

// A print of `total` lines with a window the test fills by hand.
struct Flow {
    explicit Flow(int total, bool checks = true)
    {
        w.SetChecksNumbers(checks);
        w.StartPrint(total);
    }
    // Sends the next `count` print lines of `bytes` bytes; returns their numbers.
    std::vector<int> Send(int count, size_t bytes = 10)
    {
        std::vector<int> sent;
        for (int i = 0; i < count && w.MaySendPrintLine(); ++i) {
            sent.push_back(w.NextLine());
            w.SentPrintLine(bytes);
        }
        return sent;
    }
    // Sprinter's three lines for a rejected line when it wants n.
    void Reject(long n)
    {
        w.OnRejectionNotice(n - 1);
        w.OnRequest(n, true);
        w.OnOk();
    }
    FlowWindow w;
};

TEST(FlowRules, AnOkCountsOnlyAgainstALineSentAndUnanswered)
{
    Flow f(10);
    EXPECT_EQ(f.Send(1), std::vector<int>{0});
    f.w.OnOk();
    f.w.OnOk();  // answers nothing: counting it would take line 1 before it left
    EXPECT_EQ(f.w.Expected(), 1);
    EXPECT_EQ(f.w.Count().strayOks, 1);
    f.Send(1);
    EXPECT_EQ(f.w.Expected(), 1);
    f.w.OnOk();
    EXPECT_EQ(f.w.Expected(), 2);
}

TEST(FlowRules, AnOkAfterAnErrorAcknowledgesNothing)
{
    struct Case {
        const char* name;
        bool notice, request;
    };
    // The notice or the request alone (the other one damaged beyond reading) is enough.
    for (const Case c : {Case{"both", true, true}, Case{"notice only", true, false}, Case{"request only", false, true}}) {
        Flow f(10);
        f.Send(1);
        if (c.notice)
            f.w.OnRejectionNotice(-1);
        if (c.request)
            f.w.OnRequest(0, true);
        f.w.OnOk();
        EXPECT_EQ(f.w.Expected(), 0) << c.name;
        EXPECT_TRUE(f.w.Empty()) << c.name;
        EXPECT_EQ(f.w.NextLine(), 0) << c.name;
        EXPECT_FALSE(f.w.Finished()) << c.name;
        // Checking firmware: a probe behind it shows at once what became of
        // every line in flight, should an answer have been counted for the wrong one.
        EXPECT_TRUE(f.w.WantsProbe()) << c.name;
    }
}

TEST(FlowRules, AnOkInSequenceTakesTheLinesBelowItOnCheckingFirmware)
{
    Flow f(10);
    f.Send(2);
    f.w.OnUnknown();  // line 0's answer arrives damaged beyond reading
    f.w.OnOk();
    EXPECT_EQ(f.w.Expected(), 0);
    f.w.OnOk();  // line 1 taken: checking firmware took 0 before it
    EXPECT_EQ(f.w.Expected(), 2);
    EXPECT_EQ(f.w.NextLine(), 2);
}

TEST(FlowRules, AnOkAfterAnUnreadableLineIsVerifiedOrTakenByFirmwareKind)
{
    // Checking firmware: the line goes again (it says so if it has it);
    // firmware that runs what it gets may have run it: never again.
    for (const bool checks : {true, false}) {
        Flow f(3, checks);
        f.Send(1);
        f.w.OnUnknown();
        EXPECT_TRUE(f.w.WantsProbe());
        f.w.OnOk();
        EXPECT_EQ(f.w.Count().doubtfulOks, 1);
        EXPECT_EQ(f.w.Expected(), checks ? 0 : 1) << checks;
        EXPECT_EQ(f.w.NextLine(), checks ? 0 : 1) << checks;
    }
}

TEST(FlowRules, RewindDrainsTheLinesInFlightBeforeSendingAgain)
{
    Flow f(20);
    f.Send(4);  // 0..3
    f.w.OnOk();
    f.Reject(1);  // line 1 damaged
    EXPECT_TRUE(f.w.Draining());
    EXPECT_FALSE(f.w.MaySendPrintLine()) << "2 and 3 are still on their way";
    EXPECT_TRUE(f.w.WantsProbe()) << "a probe behind them ends the drain even if they were lost";
    f.Reject(1);  // line 2: "Line Number is not Last Line Number+1"
    EXPECT_TRUE(f.w.Draining());
    f.Reject(1);  // line 3
    EXPECT_FALSE(f.w.Draining());
    EXPECT_FALSE(f.w.WantsProbe());
    EXPECT_EQ(f.w.NextLine(), 1);
    EXPECT_EQ(f.w.Count().rewinds, 1);
    EXPECT_EQ(f.w.Count().stale, 2);
    EXPECT_EQ(f.w.Rejections(), 1) << "the lines behind a rejected one are the same rejection";
    EXPECT_EQ(f.Send(4), (std::vector<int>{1, 2, 3, 4}));
}

TEST(FlowRules, ARejectionOvertakingTheOkOfAnEarlierLineRejectsTheLineItNames)
{
    // Sprinter answers a rejected line as soon as it reads it, but a line it
    // took only once its planner takes it: line 4's rejection comes before
    // line 3's "ok". Taking the oldest owed as the rejected one would count
    // that "ok" for line 4.
    Flow f(10);
    f.Send(5);
    for (int i = 0; i < 3; ++i)
        f.w.OnOk();
    f.Reject(4);
    EXPECT_EQ(f.w.PrintLinesInFlight(), 1);
    f.w.OnOk();  // line 3's
    EXPECT_EQ(f.w.Expected(), 4);
    EXPECT_EQ(f.w.NextLine(), 4);
}

TEST(FlowRules, ARejectedCopyOfATakenLineSendsNothingAgain)
{
    // Line 5 was sent again to have it verified (its "ok" came after a reply
    // that read as nothing) and 6 behind it; the firmware had 5 and rejects
    // the copy, naming 6, which is on its way: no rewind, no second 6.
    Flow f(10);
    f.Send(6);
    for (int i = 0; i < 5; ++i)
        f.w.OnOk();
    f.w.OnUnknown();
    f.w.OnOk();
    ASSERT_EQ(f.Send(2), (std::vector<int>{5, 6}));
    f.w.OnRejectionNotice(5, /*numberMismatch=*/true);
    f.w.OnRequest(6, true);
    f.w.OnOk();
    EXPECT_EQ(f.w.Count().rewinds, 0);
    EXPECT_FALSE(f.w.Draining());
    EXPECT_EQ(f.w.NextLine(), 7);
    f.w.OnOk();  // line 6
    EXPECT_EQ(f.w.Expected(), 7);
}

TEST(FlowRules, AProbeEndsADrainWhoseLinesWereLost)
{
    Flow f(20);
    f.Send(4);
    f.Reject(0);
    ASSERT_TRUE(f.w.WantsProbe());
    f.w.SentProbe(5);
    // Lines 1 to 3 were lost in the firmware's buffer: the probe's answer comes next.
    f.w.OnProbeAnswer(true);
    EXPECT_FALSE(f.w.Draining());
    EXPECT_TRUE(f.w.Empty());
    EXPECT_EQ(f.w.NextLine(), 0);
    EXPECT_EQ(f.w.Count().lostLines, 3);
}

TEST(FlowRules, ARequestRepeatedAfterNewerLinesWereRefusedIsTheFirmwaresState)
{
    Flow f(20);
    f.Send(6);
    for (int i = 0; i < 6; ++i)
        f.w.OnOk();  // an "ok" that belonged to a rejection of line 3 was read as plain
    ASSERT_EQ(f.w.Expected(), 6);
    f.Send(2);  // 6 and 7, refused because the firmware still wants 3
    // Each notice arrives damaged beyond reading: the requests alone.
    f.w.OnRequest(3, true);
    f.w.OnOk();
    EXPECT_EQ(f.w.Expected(), 6) << "one request below what was taken is distrusted";
    EXPECT_EQ(f.w.Count().distrusted, 1);
    f.w.OnRequest(3, true);
    f.w.OnOk();
    EXPECT_EQ(f.w.Expected(), 3) << "asked again: the firmware's real state";
    EXPECT_EQ(f.w.NextLine(), 3);
}

TEST(FlowRules, RequestNumbersOutsideTheWindowAreDistrusted)
{
    struct Case {
        const char* name;
        long notice;   // Last Line, or -3 for none
        long request;  // -3 for none
        int expected;  // Expected afterwards
    };
    // Lines 0..4 sent, 0 and 1 taken.
    const Case cases[] = {
        {"above what was sent", -3, 9, 2},
        {"notice and request disagree", 2, 5, 2},
        {"below what was taken, once", -3, 1, 2},
        {"below what was taken, notice agrees", 0, 1, 1},
        {"within the window", -3, 4, 4},
        {"one past the last line sent", 4, 5, 5},
    };
    for (const Case& c : cases) {
        Flow f(10);
        f.Send(5);
        f.w.OnOk();
        f.w.OnOk();
        if (c.notice > -3)
            f.w.OnRejectionNotice(c.notice);
        if (c.request > -3)
            f.w.OnRequest(c.request, true);
        f.w.OnOk();
        EXPECT_EQ(f.w.Expected(), c.expected) << c.name;
        if (c.expected == 2) {
            EXPECT_TRUE(f.w.WantsProbe()) << c.name;
        }
    }
}

TEST(FlowRules, ARequestWithoutNumberOrOkStillSettlesTheLine)
{
    Flow f(10);
    f.Send(2);
    f.w.OnOk();
    // "Error: No Line Number with checksum, Last Line:0": no "ok" follows.
    f.w.OnNumberlessChecksum(0);
    EXPECT_TRUE(f.w.Empty());
    EXPECT_EQ(f.w.NextLine(), 1);
    EXPECT_TRUE(f.w.WantsProbe());
    // A request whose number is unreadable is no request for any line.
    Flow g(10);
    g.Send(2);
    g.w.OnRequest(0, false);
    g.w.OnOk();
    EXPECT_EQ(g.w.Count().distrusted, 1);
    EXPECT_EQ(g.w.Expected(), 0);
}

TEST(FlowRules, ProbeSettlesLinesByFirmwareKind)
{
    for (const bool checks : {true, false}) {
        Flow f(5, checks);
        f.Send(1);
        f.w.OnSilence();
        ASSERT_TRUE(f.w.WantsProbe());
        f.w.SentProbe(5);
        EXPECT_FALSE(f.w.WantsProbe());
        // Line 0's "ok" never came: the probe's answer does.
        f.w.OnProbeAnswer(checks);
        if (!checks)
            f.w.OnOk();  // Teacup's report, then its "ok"
        EXPECT_TRUE(f.w.Empty()) << checks;
        EXPECT_EQ(f.w.Count().lostLines, 1) << checks;
        // Sent again only where sending again is safe.
        EXPECT_EQ(f.w.NextLine(), checks ? 0 : 1) << checks;
    }
}

TEST(FlowRules, AProbeAnsweredByReportThenOkTakesThatOk)
{
    // Teacup: "T:..." and then its "ok"; a line sent meanwhile is not answered by it.
    Flow f(5, /*checks=*/false);
    f.Send(1);
    f.w.SentProbe(5);
    f.w.OnOk();  // line 0
    f.w.OnProbeAnswer(false);
    f.Send(1);
    f.w.OnOk();  // the probe's
    EXPECT_EQ(f.w.Expected(), 1);
    EXPECT_FALSE(f.w.HasProbe());
    EXPECT_EQ(f.w.PrintLinesInFlight(), 1);
    // Sprinter's probe comes back whole; a plain "ok" in front of it is a line's.
    Flow g(5);
    g.Send(1);
    g.w.SentProbe(5);
    g.Send(1);
    g.w.OnOk();
    g.w.OnOk();
    EXPECT_EQ(g.w.Expected(), 2);
    EXPECT_TRUE(g.w.HasProbe());
    g.w.OnProbeAnswer(true);
    EXPECT_TRUE(g.w.Empty());
}

TEST(FlowRules, FirmwareThatRunsWhatItGetsSeesALineAgainOnlyWhenItAskedForIt)
{
    Flow f(10, /*checks=*/false);
    f.Send(1);
    f.w.OnRequest(0, true);  // "rs N0 Expected checksum 12"
    f.w.OnOk();
    EXPECT_EQ(f.w.NextLine(), 0);
    f.Send(1);
    f.w.OnOk();
    EXPECT_EQ(f.w.Expected(), 1);
    // A request whose number names no line owed (its digits damaged): the
    // number is distrusted, but one line at a time is answered in order, so
    // the line it answered is the one refused, and only that one goes again.
    f.Send(1);
    f.w.OnRequest(0, true);
    f.w.OnOk();
    EXPECT_EQ(f.w.Count().distrusted, 1);
    EXPECT_TRUE(f.w.WantsProbe());
    EXPECT_EQ(f.Send(2), (std::vector<int>{1, 2}));
    // Two lines out (a line split in two drew an extra "ok"); the older one
    // is asked for: only it goes again, and the stream goes on after the newer.
    Flow g(10, false);
    g.Send(2);
    g.w.OnRequest(0, true);
    g.w.OnOk();
    EXPECT_EQ(g.Send(2), (std::vector<int>{0, 2}));
}

TEST(FlowRules, ARequestWhoseChecksumShowsItsLineSendsThatLineEvenIfCountedTaken)
{
    // Teacup ran a line split in two by a damaged '*' and answered it twice:
    // the second "ok" was counted for line 1, which Teacup then rejects. Its
    // "Expected checksum" is one bit from line 1's: line 1 goes again, once,
    // and line 2, which ran, does not.
    Flow f(5, /*checks=*/false);
    f.Send(1);
    f.w.OnOk();
    f.Send(1);
    f.w.OnOk();  // the split line's second "ok"
    EXPECT_EQ(f.Send(1), std::vector<int>{2});
    f.w.OnRequest(1, true, /*matchesLine=*/true);
    f.w.OnOk();
    EXPECT_EQ(f.w.Count().distrusted, 0);
    EXPECT_EQ(f.Send(1), std::vector<int>{1});
    f.w.OnOk();  // line 2's
    f.w.OnOk();  // line 1's
    EXPECT_EQ(f.Send(1), std::vector<int>{3});
}

TEST(FlowRules, BytesStayCountedUntilTheirLineIsAnswered)
{
    Flow f(10);
    f.Send(1, 40);
    f.Send(1, 20);
    EXPECT_FALSE(f.w.HasRoom(10, 4, 63));
    f.Reject(0);
    // Line 1 is still in the firmware's receive buffer: a rewind frees nothing of it.
    EXPECT_EQ(f.w.BytesInFlight(), 20u);
    EXPECT_FALSE(f.w.HasRoom(44, 4, 63));
    EXPECT_TRUE(f.w.HasRoom(43, 4, 63));
    f.Reject(0);
    EXPECT_EQ(f.w.BytesInFlight(), 0u);
    EXPECT_TRUE(f.w.HasRoom(500, 4, 63)) << "a line over the budget goes alone";
}

TEST(FlowRules, FinishedOnlyWhenTheLastLineIsTakenAndNothingIsOpen)
{
    Flow f(2);
    f.Send(2);
    f.w.OnOk();
    EXPECT_FALSE(f.w.Finished());
    f.w.OnRejectionNotice(0);  // line 1 rejected: not finished while the group is open
    EXPECT_FALSE(f.w.Finished());
    f.w.OnRequest(1, true);
    f.w.OnOk();
    EXPECT_FALSE(f.w.Finished());
    EXPECT_EQ(f.Send(1), std::vector<int>{1});
    f.w.OnUnknown();
    f.w.OnOk();
    EXPECT_FALSE(f.w.Finished()) << "a doubtful ok on checking firmware is verified first";
    EXPECT_EQ(f.Send(1), std::vector<int>{1});
    f.w.OnOk();
    EXPECT_EQ(f.w.Expected(), 2);
    EXPECT_FALSE(f.w.Finished()) << "the firmware has not confirmed the last line in its own words";
    EXPECT_EQ(f.Send(1), std::vector<int>{1});
    f.Reject(2);  // "not Last Line Number+1, Last Line:1": it had it
    EXPECT_TRUE(f.w.Finished());
    // Firmware that does not check numbers would run the line again: no confirmation.
    Flow t(1, /*checks=*/false);
    t.Send(1);
    t.w.OnOk();
    EXPECT_TRUE(t.w.Finished());
}

TEST(FlowRules, TenRewindsToOneLineWithoutProgress)
{
    Flow f(10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(f.Send(1), std::vector<int>{0});
        f.Reject(0);
    }
    EXPECT_EQ(f.w.RejectedLine(), 0);
    EXPECT_EQ(f.w.Rejections(), 10);
    f.Send(1);
    f.w.OnOk();
    EXPECT_EQ(f.w.Rejections(), 0) << "progress past the line resets the count";
}

TEST(FlowRules, AnswersOwedFromBeforeThePrintAreNoLinesOfIt)
{
    FlowWindow w;
    w.SentCommand(14);  // the "M110" that ended the last print
    w.StartPrint(3);
    w.SentPrintLine(10);
    w.OnOk();  // the M110's answer
    EXPECT_EQ(w.Expected(), 0);
    w.OnOk();
    EXPECT_EQ(w.Expected(), 1);
}

}  // namespace

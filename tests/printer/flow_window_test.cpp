// What the firmware owes the host, answer by answer.
#include <gtest/gtest.h>

#include "printer/FlowWindow.h"

namespace {

TEST(FlowWindow, LinesAndBytesWhicheverComesFirst)
{
    FlowWindow w;
    EXPECT_TRUE(w.HasRoom(500, 4, 63));  // too long for the budget: goes alone
    w.SentPrintLine(0, 30);
    EXPECT_TRUE(w.HasRoom(33, 4, 63));
    EXPECT_FALSE(w.HasRoom(34, 4, 63));
    w.SentPrintLine(1, 10);
    w.SentPrintLine(2, 10);
    w.SentCommand(5);
    EXPECT_FALSE(w.HasRoom(1, 4, 63));  // four lines
    EXPECT_EQ(w.OnOk(), 0);
    EXPECT_EQ(w.BytesInFlight(), 25u);
    EXPECT_EQ(w.OnOk(), 1);
    EXPECT_EQ(w.OnOk(), 2);
    EXPECT_EQ(w.OnOk(), -1);  // the command's
    EXPECT_EQ(w.OnOk(), -1);  // nobody waits for this one
    EXPECT_TRUE(w.Empty());
    EXPECT_EQ(w.BytesInFlight(), 0u);
}

TEST(FlowWindow, RewindForgetsTheLinesBehindAndKnowsTheirRequests)
{
    FlowWindow w;
    for (int n = 5; n <= 8; ++n)
        w.SentPrintLine(n, 10);
    // Line 5 rejected: "Resend:5" + "ok".
    EXPECT_EQ(w.OnResend(5), FlowWindow::Request::Rewind);
    EXPECT_EQ(w.OnOk(), -1);  // part of the request
    EXPECT_EQ(w.PrintLinesInFlight(), 0);
    EXPECT_EQ(w.BytesInFlight(), 30u);  // 6 to 8 may still sit in the firmware's buffer
    // The host sends 5 and 6 again; the firmware first rejects the old 6, 7, 8.
    w.SentPrintLine(5, 10);
    w.SentPrintLine(6, 10);
    for (int stale = 0; stale < 3; ++stale) {
        w.OnOtherLine();  // "Serial Error: Line Number is not Last Line Number+1"
        EXPECT_EQ(w.OnResend(5), FlowWindow::Request::Stale);
        EXPECT_EQ(w.OnOk(), -1);
    }
    // Then the fresh copy of 5 is damaged too: a rewind again, not a stale request.
    EXPECT_EQ(w.OnResend(5), FlowWindow::Request::Rewind);
    EXPECT_EQ(w.OnOk(), -1);
    w.SentPrintLine(5, 10);
    EXPECT_EQ(w.OnOk(), 5);  // the stale 6 in front could not have been taken
    EXPECT_TRUE(w.Empty());
}

TEST(FlowWindow, ProbeAnswerShowsWhatWasLost)
{
    FlowWindow w;
    w.SentPrintLine(10, 20);
    w.SentPrintLine(11, 20);
    EXPECT_EQ(w.OnOk(), 10);
    w.SentProbe(5);  // 11 drew no answer
    EXPECT_TRUE(w.HasProbe());
    EXPECT_EQ(w.OnProbeAnswered(true), 11);  // "ok T:22 @:0 B:0"
    EXPECT_TRUE(w.Empty());

    // Teacup: the report first, its "ok" after it.
    w.SentPrintLine(12, 20);
    w.SentProbe(5);
    EXPECT_EQ(w.OnOk(), 12);  // the line was only slow
    EXPECT_EQ(w.OnProbeAnswered(false), -1);
    EXPECT_FALSE(w.Empty());
    EXPECT_EQ(w.OnOk(), -1);
    EXPECT_TRUE(w.Empty());
}

}  // namespace

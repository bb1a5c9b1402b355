// The line protocol against a scripted peer: the test reads what the host put
// on the wire and feeds replies straight into the parser, chunk by chunk.
#include <gtest/gtest.h>

#include "PrinterRig.h"
#include "PtyPair.h"
#include "printer/WireLine.h"

namespace {

std::string MakeLine(const std::string& head) { return head + std::to_string(LineChecksum(head)); }

void Feed(PrinterRig& rig, const std::string& text) { rig.serial.ParseReceived(text.data(), text.size()); }

// The number of a wire line ' N7 G1 X7 *..', or -2 for anything else.
int WireNumber(const std::string& line)
{
    if (line.compare(0, 2, " N") != 0)
        return -2;
    return std::atoi(line.c_str() + 2);
}

struct ProtocolTest : ::testing::Test {
    PtyPair peer;
    PrinterRig rig;

    // Connected, `lines` print lines "G1 X<i>" queued, streaming started.
    void StartPrint(int lines, int window)
    {
        ASSERT_TRUE(rig.ConnectDirect(peer.SlavePath(), window));
        for (int i = 0; i < lines; ++i)
            rig.serial.QueueLine("G1 X" + std::to_string(i));
        rig.serial.BeginPrint();
    }
    std::vector<int> ReadNumbers(int count)
    {
        std::vector<int> numbers;
        for (int i = 0; i < count; ++i) {
            bool timedOut = false;
            const std::string line = peer.ReadLine(10000, &timedOut);
            if (timedOut)
                break;
            numbers.push_back(WireNumber(line));
        }
        return numbers;
    }
    // Nothing more on the wire for a while (used only to prove an absence).
    bool WireStaysQuiet() { return peer.ReadFor(150).empty(); }
};

TEST_F(ProtocolTest, WindowOfFourWithTenLines)
{
    StartPrint(10, 4);
    EXPECT_EQ(ReadNumbers(4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(WireStaysQuiet());
    for (int i = 4; i < 10; ++i) {
        Feed(rig, "ok\r\n");
        EXPECT_EQ(ReadNumbers(1), std::vector<int>{i});
    }
    Feed(rig, "ok\r\nok\r\nok\r\n");
    EXPECT_TRUE(rig.serial.IsPrinting());  // line 9 not yet answered
    Feed(rig, "ok\r\n");
    EXPECT_FALSE(rig.serial.IsPrinting());
    EXPECT_EQ(rig.ui.Snapshot().progressLabel, "Print done");
    EXPECT_EQ(peer.ReadLine(10000), " N-1 M110 *15");
    EXPECT_EQ(rig.serial.Stats().maxInFlight, 4);
}

TEST_F(ProtocolTest, OkSplitOverTwoChunksSendsOneLine)
{
    StartPrint(10, 1);
    EXPECT_EQ(ReadNumbers(1), std::vector<int>{0});
    Feed(rig, "o");
    EXPECT_TRUE(WireStaysQuiet());
    Feed(rig, "k\r\n");
    EXPECT_EQ(ReadNumbers(1), std::vector<int>{1});
    EXPECT_TRUE(WireStaysQuiet());
}

TEST_F(ProtocolTest, LineEndsAtCrOrLf)
{
    StartPrint(10, 1);
    ReadNumbers(1);
    Feed(rig, "ok\n");  // LF-only firmware
    EXPECT_EQ(ReadNumbers(1), std::vector<int>{1});
    Feed(rig, "ok\r");
    EXPECT_EQ(ReadNumbers(1), std::vector<int>{2});
    Feed(rig, "\r\n\n\nok\r\n\r\n");  // empty lines are no replies
    EXPECT_EQ(ReadNumbers(1), std::vector<int>{3});
    EXPECT_TRUE(WireStaysQuiet());
}

TEST_F(ProtocolTest, TemperatureReplies)
{
    StartPrint(10, 1);
    ReadNumbers(1);
    Feed(rig, "ok T:200\r\n");
    EXPECT_EQ(ReadNumbers(1), std::vector<int>{1});  // still an acknowledgement
    EXPECT_EQ(rig.ui.Snapshot().currentTemp, "200");
    const std::vector<std::string> errors = rig.ui.Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("Received:ok T:200 with parameter T:200**************************************"),
              std::string::npos) << errors.back();

    Feed(rig, "ok T:22 @:0 B:0\r\n");
    EXPECT_EQ(rig.ui.Snapshot().currentTemp, "22");
    Feed(rig, "T:201.5\r\n");  // a bare report during heat-and-wait: no acknowledgement
    EXPECT_EQ(rig.ui.Snapshot().currentTemp, "201.5");
    EXPECT_TRUE(rig.ui.LogHas("Send >>Received:T:201.5 with parameter 201.5"));
    const int updates = rig.ui.TempUpdates();
    Feed(rig, "T:201.5\r\n");
    EXPECT_EQ(rig.ui.TempUpdates(), updates);  // unchanged text, no widget update
    EXPECT_EQ(ReadNumbers(1), std::vector<int>{2});
    EXPECT_TRUE(WireStaysQuiet());
}

TEST_F(ProtocolTest, ResendRewindsOnceDespiteStaleRequests)
{
    StartPrint(20, 4);
    ReadNumbers(4);
    for (int i = 0; i < 7; ++i)
        Feed(rig, "ok\r\n");
    EXPECT_EQ(ReadNumbers(7), (std::vector<int>{4, 5, 6, 7, 8, 9, 10}));
    // Line 7 was refused; 8, 9 and 10 were in flight behind it and are refused too.
    Feed(rig, "Error: checksum mismatch, Last Line:6\r\nResend: 7\r\nok\r\n");
    EXPECT_EQ(ReadNumbers(1), std::vector<int>{7});
    for (int stale = 0; stale < 3; ++stale)
        Feed(rig, "Serial Error: Line Number is not Last Line Number+1, Last Line:6\r\nResend: 7\r\nok\r\n");
    // Each stale refusal frees its slot; no second copy of line 7.
    EXPECT_EQ(ReadNumbers(3), (std::vector<int>{8, 9, 10}));
    EXPECT_TRUE(WireStaysQuiet());
    const RepRapSerial::Statistics stats = rig.serial.Stats();
    EXPECT_EQ(stats.rewinds, 1);
    EXPECT_EQ(stats.staleRequests, 3);
    EXPECT_LE(stats.maxInFlight, 4);
    Feed(rig, "ok\r\n");
    EXPECT_EQ(ReadNumbers(1), std::vector<int>{11});
}

TEST_F(ProtocolTest, ResendWithoutOkAndTeacupStyle)
{
    StartPrint(20, 2);
    ReadNumbers(2);
    // No "ok" after the request: the request itself answers the refused line.
    Feed(rig, "Resend:0\r\n");
    EXPECT_EQ(ReadNumbers(1), std::vector<int>{0});
    Feed(rig, "Resend:0\r\n");  // line 1, stale
    EXPECT_EQ(ReadNumbers(1), std::vector<int>{1});
    // The "ok" for the second copy of line 0 comes right after a request, so it
    // counts as part of it: the window runs one short for now.
    Feed(rig, "ok\r\n");
    EXPECT_TRUE(WireStaysQuiet());
    Feed(rig, "ok\r\nok\r\n");
    EXPECT_EQ(ReadNumbers(2), (std::vector<int>{2, 3}));
    // "rs N<n>" with text after the number. It also tells that everything before
    // line 3 was taken, so the window is whole again: 3 and 4 go out.
    Feed(rig, "rs N3 Expected checksum 98\nok\n");
    EXPECT_EQ(ReadNumbers(2), (std::vector<int>{3, 4}));
    EXPECT_TRUE(WireStaysQuiet());
    EXPECT_EQ(rig.serial.Stats().rewinds, 2);
}

TEST_F(ProtocolTest, InvalidResendRequestsAreIgnored)
{
    StartPrint(5, 2);
    ReadNumbers(2);
    for (const char* bad : {"Resend: -1\r\n", "Resend: x\r\n", "rs N2 Expected checksum 1\r\n", "Resend:\r\n"})
        Feed(rig, bad);
    EXPECT_EQ(rig.serial.Stats().invalidRequests, 4);
    EXPECT_EQ(rig.serial.Stats().rewinds, 0);
    EXPECT_TRUE(rig.serial.IsPrinting());
    EXPECT_EQ(rig.serial.NextLine(), 2);
    EXPECT_TRUE(WireStaysQuiet());
    EXPECT_TRUE(rig.ui.LogHas("Ignored resend request for a line never sent: Resend: -1"));
    Feed(rig, "ok\r\n");
    EXPECT_EQ(ReadNumbers(1), std::vector<int>{2});
}

TEST_F(ProtocolTest, EmptyPrintFinishesAtOnce)
{
    StartPrint(0, 4);
    EXPECT_FALSE(rig.serial.IsPrinting());
    EXPECT_EQ(rig.ui.Snapshot().progressLabel, "Print done");
    EXPECT_EQ(rig.serial.Stats().printsFinished, 1);
}

TEST_F(ProtocolTest, ReceiveTable)
{
    ASSERT_TRUE(rig.ConnectDirect(peer.SlavePath()));
    rig.ui.ClearLogs();
    struct Row {
        const char* reply;
        const char* logged;
        bool isError;
    } rows[] = {
        {"start", "Received: start", false},
        {"E: Bad M-code 111", "Received:E: Bad M-code 111 with parameter Bad M-code 111", false},
        {"huh? G99", "Received:huh? G99 with parameter G99", true},
        {"[FIRMWARE WARNING] invalid M-Code received: M999", "with parameter 999", true},
        {"Unknown command:", "Received:Unknown command: ", true},
    };
    for (const Row& row : rows) {
        rig.ui.ClearLogs();
        Feed(rig, std::string(row.reply) + "\r\n");
        const std::vector<std::string> log = rig.ui.Log();
        ASSERT_EQ(log.size(), 1u) << row.reply;
        EXPECT_NE(log[0].find(row.logged), std::string::npos) << log[0];
        EXPECT_EQ(rig.ui.Errors().size(), row.isError ? 1u : 0u) << row.reply;
    }
    rig.ui.ClearLogs();
    Feed(rig, "Echo:hello\r\n");
    ASSERT_EQ(rig.ui.Echo().size(), 1u);
    EXPECT_NE(rig.ui.Echo()[0].find(" Echo >>Echo:hello\n"), std::string::npos);

    // Ctrl-A and the byte after it go; the rest is parsed.
    rig.ui.ClearLogs();
    Feed(rig, "\x01Xstart\r\n");
    EXPECT_TRUE(rig.ui.LogHas("Recieved a Ctrl character"));
    EXPECT_TRUE(rig.ui.LogHas("Received: start"));
    // A line of received text stops at a zero byte.
    rig.ui.ClearLogs();
    const char withZero[] = "start\r\n\0junk\r\n";
    rig.serial.ParseReceived(withZero, sizeof withZero - 1);
    EXPECT_EQ(rig.ui.Log().size(), 1u);
}

TEST_F(ProtocolTest, SpeedMultiplierOnTheWire)
{
    ASSERT_TRUE(rig.ConnectDirect(peer.SlavePath(), 1));
    rig.ui.SetMultipliers(1.5, 1.0);
    rig.serial.QueueLine("G1 X1 F1000 E2");
    rig.serial.QueueLine("G1 F1000");
    rig.serial.BeginPrint();
    EXPECT_EQ(peer.ReadLine(10000), MakeLine(" N0 G1 X1 F1500 E2 *"));
    Feed(rig, "ok\r\n");
    EXPECT_EQ(peer.ReadLine(10000), MakeLine(" N1 G1 F1500 *"));
}

}  // namespace

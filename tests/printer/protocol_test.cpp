// The line protocol against a scripted peer: the test reads what the host put
// on the wire and feeds replies straight into the parser, chunk by chunk.
#include <gtest/gtest.h>

#include "PrinterRig.h"
#include "printer/WireLine.h"

namespace {

std::string MakeLine(const std::string& head) { return head + std::to_string(LineChecksum(head)); }

// The number of a wire line ' N7 G1 X7 *..', or -2 for anything else.
int WireNumber(const std::string& line)
{
    if (line.compare(0, 2, " N") != 0)
        return -2;
    return std::atoi(line.c_str() + 2);
}

FakeFirmwareOptions Silent()
{
    FakeFirmwareOptions o;
    o.silent = true;
    return o;
}

struct ProtocolTest : ::testing::Test {
    PrinterRig rig{std::make_shared<FakeFirmware>(Silent())};

    void Feed(const std::string& text) { rig.Feed(text); }
    void Connect(int window) { ASSERT_TRUE(rig.ConnectScripted(window)); }
    // Connected, `lines` print lines "G1 X<i>" queued, streaming started.
    void StartPrint(int lines, int window)
    {
        Connect(window);
        for (int i = 0; i < lines; ++i)
            rig.serial.QueueLine("G1 X" + std::to_string(i));
        rig.serial.BeginPrint();
    }
    std::string NextWireLine() { return rig.NextWireLine(); }
    std::vector<int> ReadNumbers(int count)
    {
        std::vector<int> numbers;
        for (int i = 0; i < count && !rig.WireQuiet(); ++i)
            numbers.push_back(WireNumber(NextWireLine()));
        return numbers;
    }
    bool WireStaysQuiet() { return rig.WireQuiet(); }
    // The numbers of the print lines on the wire, probes ("M105") left out.
    std::vector<int> ReadPrintNumbers(int count)
    {
        std::vector<int> numbers;
        while (static_cast<int>(numbers.size()) < count && !rig.WireQuiet()) {
            const int n = WireNumber(NextWireLine());
            if (n != -2)
                numbers.push_back(n);
        }
        return numbers;
    }
    // The last of `total` lines went again; the firmware says it had it.
    void ConfirmLast(int total)
    {
        EXPECT_EQ(ReadPrintNumbers(1), std::vector<int>{total - 1}) << "the last line, sent again to be confirmed";
        EXPECT_TRUE(rig.serial.IsPrinting()) << "done before the firmware confirmed the last line";
        Feed("Serial Error: Line Number is not Last Line Number+1, Last Line:" + std::to_string(total - 1) +
             "\r\nResend:" + std::to_string(total) + "\r\nok\r\n");
    }
};

TEST_F(ProtocolTest, WindowOfFourWithTenLines)
{
    StartPrint(10, 4);
    EXPECT_EQ(ReadNumbers(4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(WireStaysQuiet());
    for (int i = 4; i < 10; ++i) {
        Feed("ok\r\n");
        EXPECT_EQ(ReadNumbers(1), std::vector<int>{i});
    }
    Feed("ok\r\nok\r\nok\r\n");
    EXPECT_TRUE(rig.serial.IsPrinting());  // line 9 not yet answered
    Feed("ok\r\n");
    ConfirmLast(10);
    EXPECT_FALSE(rig.serial.IsPrinting());
    EXPECT_EQ(rig.ui.Snapshot().progressLabel, "Print done");
    EXPECT_EQ(NextWireLine(), " N-1 M110 *15");
    EXPECT_EQ(rig.serial.Stats().maxInFlight, 4);
}

TEST_F(ProtocolTest, ByteBudgetKeepsLongLinesApart)
{
    Connect(4);
    rig.serial.receivingBufferBytes = 63;
    // 28 to 30 bytes on the wire with the line end: two fit in 63, three do not.
    const std::string shortLine = "G1 X10.5 Y20.5 E1.25";
    for (int i = 0; i < 4; ++i)
        rig.serial.QueueLine(shortLine);
    rig.serial.QueueLine("G1 X100.123456 Y200.123456 Z300.123456 E400.123456 F5000.123456");
    rig.serial.QueueLine(shortLine);
    rig.serial.BeginPrint();
    EXPECT_EQ(ReadNumbers(4), (std::vector<int>{0, 1}));
    Feed("ok\r\n");
    EXPECT_EQ(ReadNumbers(4), (std::vector<int>{2}));
    Feed("ok\r\n");
    EXPECT_EQ(ReadNumbers(4), (std::vector<int>{3}));
    Feed("ok\r\n");
    EXPECT_TRUE(WireStaysQuiet());  // line 4 is longer than the budget: it waits for 3
    Feed("ok\r\n");
    EXPECT_EQ(ReadNumbers(4), (std::vector<int>{4}));
    Feed("ok\r\n");
    EXPECT_EQ(ReadNumbers(4), (std::vector<int>{5}));
    EXPECT_GT(rig.serial.Stats().maxBytesInFlight, 63u);
    EXPECT_EQ(rig.serial.Stats().maxInFlight, 2);
    Feed("ok\r\n");
    ConfirmLast(6);
    EXPECT_FALSE(rig.serial.IsPrinting());
}

TEST_F(ProtocolTest, OkSplitOverTwoChunksSendsOneLine)
{
    StartPrint(10, 1);
    EXPECT_EQ(ReadNumbers(1), std::vector<int>{0});
    Feed("o");
    EXPECT_TRUE(WireStaysQuiet());
    Feed("k\r\n");
    EXPECT_EQ(ReadNumbers(1), std::vector<int>{1});
    EXPECT_TRUE(WireStaysQuiet());
}

TEST_F(ProtocolTest, LineEndsAtCrOrLf)
{
    StartPrint(10, 1);
    ReadNumbers(1);
    Feed("ok\n");  // LF-only firmware
    EXPECT_EQ(ReadNumbers(1), std::vector<int>{1});
    Feed("ok\r");
    EXPECT_EQ(ReadNumbers(1), std::vector<int>{2});
    Feed("\r\n\n\nok\r\n\r\n");  // empty lines are no replies
    EXPECT_EQ(ReadNumbers(1), std::vector<int>{3});
    EXPECT_TRUE(WireStaysQuiet());
}

TEST_F(ProtocolTest, TemperatureReplies)
{
    StartPrint(10, 1);
    ReadNumbers(1);
    Feed("ok T:200\r\n");
    EXPECT_EQ(ReadNumbers(1), std::vector<int>{1});  // still an acknowledgement
    EXPECT_EQ(rig.ui.Snapshot().currentTemp, "200");
    // Logged as it came, and no error.
    EXPECT_TRUE(rig.ui.LogHas("Received:ok T:200 with parameter T:200\n"));
    EXPECT_TRUE(rig.ui.Errors().empty());

    Feed("ok T:22 @:0 B:0\r\n");
    EXPECT_EQ(rig.ui.Snapshot().currentTemp, "22");
    Feed("T:201.5\r\n");  // a bare report during heat-and-wait: no acknowledgement
    EXPECT_EQ(rig.ui.Snapshot().currentTemp, "201.5");
    EXPECT_TRUE(rig.ui.LogHas("Send >>Received:T:201.5 with parameter 201.5"));
    const int updates = rig.ui.TempUpdates();
    Feed("T:201.5\r\n");
    EXPECT_EQ(rig.ui.TempUpdates(), updates);  // unchanged text, no widget update
    EXPECT_EQ(ReadNumbers(1), std::vector<int>{2});
    EXPECT_TRUE(WireStaysQuiet());
}

TEST_F(ProtocolTest, ResendWaitsForTheLinesInFlightAndRewindsOnce)
{
    StartPrint(20, 4);
    ReadNumbers(4);
    for (int i = 0; i < 7; ++i)
        Feed("ok\r\n");
    EXPECT_EQ(ReadNumbers(7), (std::vector<int>{4, 5, 6, 7, 8, 9, 10}));
    // Line 7 was refused; 8, 9 and 10 are in flight behind it and will be
    // refused too: nothing goes until they are answered, but a probe.
    Feed("Error: checksum mismatch, Last Line:6\r\nResend: 7\r\nok\r\n");
    EXPECT_EQ(ReadNumbers(4), std::vector<int>{-2});
    for (int stale = 0; stale < 2; ++stale) {
        Feed("Serial Error: Line Number is not Last Line Number+1, Last Line:6\r\nResend: 7\r\nok\r\n");
        EXPECT_TRUE(WireStaysQuiet()) << stale;
    }
    Feed("Serial Error: Line Number is not Last Line Number+1, Last Line:6\r\nResend: 7\r\nok\r\n");
    EXPECT_EQ(ReadPrintNumbers(4), (std::vector<int>{7, 8, 9, 10}));
    const RepRapSerial::Statistics stats = rig.serial.Stats();
    EXPECT_EQ(stats.rewinds, 1);
    EXPECT_EQ(stats.staleRequests, 3);
    EXPECT_LE(stats.maxInFlight, 4);
    Feed("ok T:22 @:0 B:0\r\nok\r\n");  // the probe, then line 7
    EXPECT_EQ(ReadPrintNumbers(1), std::vector<int>{11});
}

TEST_F(ProtocolTest, AnOkAfterARequestAcknowledgesNothing)
{
    StartPrint(20, 2);
    ReadNumbers(2);
    // Line 1 refused, its "ok" comes: neither it nor line 0 counts as taken.
    Feed("Error: checksum mismatch, Last Line:-1\r\nResend:0\r\nok\r\n");
    Feed("Serial Error: Line Number is not Last Line Number+1, Last Line:-1\r\nResend:0\r\nok\r\n");
    EXPECT_EQ(ReadPrintNumbers(2), (std::vector<int>{0, 1}));
    EXPECT_EQ(rig.serial.PrintProgress().acknowledged, 0);
    Feed("ok\r\n");
    EXPECT_EQ(rig.serial.PrintProgress().acknowledged, 1);
    EXPECT_EQ(ReadPrintNumbers(2), (std::vector<int>{2}));
    // "rs N<n>": firmware that does not check numbers refused line 1 and
    // will run 2; from now on one line at a time, and only the line it
    // names goes again.
    Feed("rs N1 Expected checksum 98\nok\n");
    EXPECT_TRUE(WireStaysQuiet());
    Feed("ok\n");  // line 2
    EXPECT_EQ(ReadPrintNumbers(2), (std::vector<int>{1}));
    Feed("ok\n");
    EXPECT_EQ(ReadPrintNumbers(2), (std::vector<int>{3}));
}

TEST_F(ProtocolTest, RejectedTenTimesStopsThePrint)
{
    StartPrint(5, 1);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(ReadPrintNumbers(1), std::vector<int>{0}) << i;
        Feed("Error: checksum mismatch, Last Line:-1\r\nResend:0\r\nok\r\n");
    }
    EXPECT_TRUE(rig.serial.IsPrinting());
    EXPECT_EQ(ReadPrintNumbers(1), std::vector<int>{0});
    Feed("Error: checksum mismatch, Last Line:-1\r\nResend:0\r\nok\r\n");
    EXPECT_FALSE(rig.serial.IsPrinting());
    EXPECT_EQ(rig.serial.PrintFailure(), "The printer rejected line 0 10 times");
    EXPECT_EQ(rig.ui.Snapshot().printError, "The printer rejected line 0 10 times");
    EXPECT_TRUE(ReadPrintNumbers(4).empty());
}

TEST_F(ProtocolTest, RequestsThatCannotBeTrustedAreProbedNotFollowed)
{
    StartPrint(5, 2);
    ReadNumbers(2);
    for (const char* bad : {"Resend: -1\r\nok\r\n", "Resend: x\r\nok\r\n", "Resend:9\r\nok\r\n"})
        Feed(bad);
    EXPECT_EQ(rig.serial.Stats().invalidRequests, 3);
    EXPECT_EQ(rig.serial.Stats().rewinds, 0);
    EXPECT_TRUE(rig.serial.IsPrinting());
    EXPECT_TRUE(rig.ui.LogHas("Ignored resend request: Resend:9"));
    // A probe went out; lines 0 and 1 were answered by refusals and go again.
    EXPECT_EQ(ReadNumbers(4), (std::vector<int>{-2, 0, 1}));
}

TEST_F(ProtocolTest, EmptyPrintFinishesAtOnce)
{
    StartPrint(0, 4);
    EXPECT_FALSE(rig.serial.IsPrinting());
    EXPECT_EQ(rig.ui.Snapshot().progressLabel, "Print done");
    EXPECT_EQ(rig.serial.Stats().printsFinished, 1);
}

TEST_F(ProtocolTest, EmptyAndCommentLinesAreCountedButNotSent)
{
    Connect(1);
    for (const char* line : {"G21", "", "   ", "; a comment", "G1 X1 ; move", ";", "G1 X2"})
        rig.serial.QueueLine(line);
    rig.serial.BeginPrint();
    EXPECT_EQ(NextWireLine(), MakeLine(" N0 G21 *"));
    Feed("ok\r\n");
    EXPECT_EQ(NextWireLine(), MakeLine(" N1 G1 X1 *"));  // numbers stay consecutive
    Feed("ok\r\n");
    EXPECT_EQ(NextWireLine(), MakeLine(" N2 G1 X2 *"));
    Feed("ok\r\n");
    ConfirmLast(3);
    EXPECT_FALSE(rig.serial.IsPrinting());
}

TEST_F(ProtocolTest, ReceiveTable)
{
    Connect(4);
    struct Row {
        const char* reply;
        const char* logged;
        bool isError;
    } rows[] = {
        {"start", "Received: start", false},
        {"E: Bad M-code 111", "Received:E: Bad M-code 111 with parameter Bad M-code 111", true},
        {"ok T:22 @:0 B:0", "Received:ok T:22 @:0 B:0 with parameter T:22 @:0 B:0\n", false},
        {"huh? G99", "Received:huh? G99 with parameter G99", true},
        {"[FIRMWARE WARNING] invalid M-Code received: M999", "with parameter 999", true},
        {"Unknown command:", "Received:Unknown command: ", true},
        {"FIRMWARE_NAME:Teacup FIRMWARE_URL:x PROTOCOL_VERSION:1.0", "Firmware: Teacup", false},
    };
    for (const Row& row : rows) {
        rig.ui.ClearLogs();
        Feed(std::string(row.reply) + "\r\n");
        const std::vector<std::string> log = rig.ui.Log();
        ASSERT_EQ(log.size(), 1u) << row.reply;
        EXPECT_NE(log[0].find(row.logged), std::string::npos) << log[0];
        EXPECT_EQ(rig.ui.Errors().size(), row.isError ? 1u : 0u) << row.reply;
    }
    EXPECT_EQ(rig.serial.FirmwareName(), "Teacup");
    rig.ui.ClearLogs();
    Feed("Echo:hello\r\n");
    ASSERT_EQ(rig.ui.Echo().size(), 1u);
    EXPECT_NE(rig.ui.Echo()[0].find(" Echo >>Echo:hello\n"), std::string::npos);

    // Ctrl-A and the byte after it go; the rest is parsed.
    rig.ui.ClearLogs();
    Feed("\x01Xstart\r\n");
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
    Connect(1);
    rig.ui.SetMultipliers(1.5, 1.0);
    rig.serial.QueueLine("G1 X1 F1000 E2");
    rig.serial.QueueLine("G1 F1000");
    rig.serial.BeginPrint();
    EXPECT_EQ(NextWireLine(), MakeLine(" N0 G1 X1 F1500 E2 *"));
    Feed("ok\r\n");
    EXPECT_EQ(NextWireLine(), MakeLine(" N1 G1 F1500 *"));
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

#include "FakePrinter.h"
#include "PrinterRig.h"
#include "PtyPair.h"

namespace {

TEST(Connection, ValidatesOnTheFirstReplyInEitherStyle)
{
    for (auto style : {FakePrinterOptions::Style::Sprinter, FakePrinterOptions::Style::Teacup}) {
        FakePrinterOptions options;
        options.style = style;
        FakePrinter firmware(options);
        PrinterRig rig;
        rig.serial.validateConnection = true;
        rig.serial.OpenConnection(firmware.PortName(), 115200);
        EXPECT_TRUE(rig.serial.WaitForConnectionEnd(20000));
        EXPECT_TRUE(rig.serial.IsConnected());
        EXPECT_TRUE(rig.ui.Snapshot().connectPressed);
        if (style == FakePrinterOptions::Style::Sprinter) {  // "ok T:22 @:0 B:0"
            EXPECT_TRUE(rig.RunUntil([&] { return rig.ui.Snapshot().currentTemp == "22"; }, 10000));
        }
        EXPECT_FALSE(firmware.RawCommands().empty());
        EXPECT_EQ(firmware.RawCommands().front(), "M105");
    }
}

TEST(Connection, AttemptTimesOutAfterFivePolls)
{
    PtyPair silent;
    PrinterRig rig(/*manualClock=*/true);
    rig.ui.SetTemperatureEnabled(false);  // only the attempt's own M105 on the wire
    rig.serial.validateConnection = true;
    rig.serial.OpenConnection(silent.SlavePath(), 19200);
    rig.serial.OpenConnection(silent.SlavePath(), 19200);  // ignored while the attempt runs
    EXPECT_EQ(rig.ui.Texts("Connecting to port: ").size(), 1u);
    EXPECT_EQ(silent.ReadLine(10000), "M105");  // at 0 s
    for (int second = 1; second <= 4; ++second) {
        rig.timers.AdvanceTo(second * 1000);
        EXPECT_TRUE(rig.serial.IsConnecting());
        EXPECT_EQ(silent.ReadLine(10000), "M105") << "at " << second << " s";
    }
    EXPECT_FALSE(rig.serial.WaitForConnectionEnd(1));
    rig.timers.AdvanceTo(5000);
    EXPECT_FALSE(rig.serial.IsConnecting());
    EXPECT_FALSE(rig.serial.IsConnected());
    EXPECT_TRUE(rig.serial.WaitForConnectionEnd(1));
    EXPECT_TRUE(rig.ui.LogHas("Send >>Connection attempt timed out"));
    EXPECT_FALSE(rig.ui.Snapshot().connectPressed);
    EXPECT_EQ(rig.ui.Texts("Sending:M81").size(), 0u);  // never connected: no power-off
    rig.timers.AdvanceTo(20000);
    EXPECT_EQ(rig.ui.Texts("Sending:M105").size(), 5u);
}

TEST(Connection, TemperaturePollChains)
{
    PtyPair peer;
    PrinterRig rig(/*manualClock=*/true);
    auto polls = [&] {
        const std::vector<std::string> sent = rig.ui.RawSent();
        return std::count(sent.begin(), sent.end(), "M105");
    };
    ASSERT_TRUE(rig.ConnectDirect(peer.SlavePath()));
    rig.serial.CloseConnection();
    ASSERT_TRUE(rig.ConnectDirect(peer.SlavePath()));  // each connection starts one more chain
    rig.timers.AdvanceTo(999);
    EXPECT_EQ(polls(), 0);
    rig.timers.AdvanceTo(1000);
    EXPECT_EQ(polls(), 2);
    rig.timers.AdvanceTo(11000);  // without a window every 10 s
    EXPECT_EQ(polls(), 4);
    rig.serial.QueueLine("G1 X1");
    rig.serial.BeginPrint();
    rig.timers.AdvanceTo(21000);  // re-armed, but nothing sent while printing
    EXPECT_EQ(polls(), 4);
    rig.serial.PausePrinting();
    rig.ui.SetTemperatureEnabled(false);
    rig.timers.AdvanceTo(31000);  // "Enable" released: the chains end
    EXPECT_EQ(polls(), 4);
    rig.ui.SetTemperatureEnabled(true);
    rig.timers.AdvanceTo(60000);
    EXPECT_EQ(polls(), 4);
}

TEST(Connection, PortThatCannotOpen)
{
    PrinterRig rig;
    rig.serial.OpenConnection("/dev/no-such-printer", 19200);
    EXPECT_FALSE(rig.serial.IsConnecting());
    EXPECT_FALSE(rig.serial.IsConnected());
    const std::vector<std::string> errors = rig.ui.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Send >>Exception: open: No such file or directory:/dev/no-such-printer "),
              std::string::npos) << errors[0];
}

TEST(Connection, FailingCloseIsLoggedAndEndsIdle)
{
    PtyPair peer;
    PrinterRig rig;
    rig.serial.OpenConnection(peer.SlavePath(), 12345);  // no such baud rate: open fails half-way
    EXPECT_TRUE(rig.ui.LogHas("Send >>Exception: "));
    rig.ui.ClearLogs();
    rig.serial.CloseConnection();
    const std::vector<std::string> errors = rig.ui.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Send >>Exception: Error while closing the device"), std::string::npos) << errors[0];
    EXPECT_FALSE(rig.serial.IsConnected());
    EXPECT_FALSE(rig.serial.IsConnecting());
    EXPECT_FALSE(rig.ui.Snapshot().connectPressed);
    // The next attempt starts from a fresh channel.
    EXPECT_TRUE(rig.ConnectDirect(peer.SlavePath()));
}

TEST(Connection, LostPortEndsThePrint)
{
    FakePrinterOptions options;
    options.closeAfterLines = 50;
    FakePrinter firmware(options);
    PrinterRig rig;
    ASSERT_TRUE(rig.ConnectDirect(firmware.PortName()));
    rig.ui.SetConnectButtons(true);
    for (int i = 0; i < 500; ++i)
        rig.serial.QueueLine("G1 X" + std::to_string(i));
    rig.serial.BeginPrint();
    // The silence watchdog sees the channel fail even though nothing more is sent.
    EXPECT_TRUE(rig.RunUntil([&] { return !rig.serial.IsConnected(); }, 20000));
    EXPECT_FALSE(rig.serial.IsPrinting());
    EXPECT_FALSE(rig.ui.Snapshot().connectPressed);
    EXPECT_EQ(rig.serial.Stats().printsFinished, 0);
}

TEST(Connection, LogFileAndPowerOffOnClose)
{
    // Named after the process, so that test runs side by side keep to their own file.
    const std::string path = ::testing::TempDir() + "/corvane_connection_test_" + std::to_string(getpid()) + ".log";
    PtyPair peer;
    PrinterRig rig;
    rig.settings.FileLogginEnabled = true;
    rig.settings.ClearLogfilesWhenPrintStarts = true;
    rig.serial.logFilePath = path;
    ASSERT_TRUE(rig.ConnectDirect(peer.SlavePath()));
    rig.serial.SendNumberedLine("G21", 0);
    rig.serial.CloseConnection();
    EXPECT_EQ(peer.ReadLine(10000), " N0 G21 *26");
    EXPECT_EQ(peer.ReadLine(10000), "M81");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    const std::regex stamped("(\\d\\d:\\d\\d:\\d\\d Send >>[^\n]*\n)+");
    EXPECT_TRUE(std::regex_match(log, stamped)) << log;
    EXPECT_NE(log.find(" Send >>SendData: N0 G21 *26\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" Send >>Sending:M81 \n"), std::string::npos) << log;
}

TEST(Connection, SilenceKickDrawsAnAnswer)
{
    PtyPair peer;
    PrinterRig rig;
    rig.serial.silenceKickMs = 300;
    ASSERT_TRUE(rig.ConnectDirect(peer.SlavePath(), 2));
    for (int i = 0; i < 5; ++i)
        rig.serial.QueueLine("G1 X" + std::to_string(i));
    rig.serial.BeginPrint();
    std::string wire;
    // Nobody answers lines 0 and 1: after the silence "M105" goes out raw and
    // the window is counted afresh, so line 2 follows.
    ASSERT_TRUE(rig.RunUntil([&] {
        wire += peer.ReadFor(1);
        return wire.find(" N2 ") != std::string::npos;
    }, 20000)) << wire;
    EXPECT_NE(wire.find("M105\n N2 "), std::string::npos) << wire;
    EXPECT_EQ(rig.serial.Stats().silenceKicks, 1);
}

}  // namespace

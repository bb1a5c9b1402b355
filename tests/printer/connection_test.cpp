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

FakeFirmwareOptions Style(FakeFirmwareOptions::Style style)
{
    FakeFirmwareOptions o;
    o.style = style;
    return o;
}

TEST(Connection, ValidatesOnTheFirstReplyAndLearnsTheFirmware)
{
    struct Case {
        FakeFirmwareOptions::Style style;
        const char* name;
        const char* temperature;
    } cases[] = {
        {FakeFirmwareOptions::Style::Sprinter, "Sprinter Experimental", "22"},  // "ok T:22 @:0 B:0"
        {FakeFirmwareOptions::Style::Teacup, "Teacup", "22.0/0.0 B:22.0/0.0"},
    };
    for (const Case& c : cases) {
        PrinterRig rig(std::make_shared<FakeFirmware>(Style(c.style)));
        rig.serial.validateConnection = true;
        rig.serial.OpenConnection("fake", 115200);
        EXPECT_TRUE(rig.RunUntil([&] { return rig.serial.FirmwareIdentified(); }, 5000)) << c.name;
        EXPECT_TRUE(rig.serial.IsConnected());
        EXPECT_TRUE(rig.ui.Snapshot().connectPressed);
        EXPECT_EQ(rig.serial.FirmwareName(), c.name);
        EXPECT_TRUE(rig.ui.LogHas(std::string("Send >>Firmware: ") + c.name));
        EXPECT_EQ(rig.ui.Snapshot().currentTemp, c.temperature);
        EXPECT_EQ(rig.firmware->RawCommands(), (std::vector<std::string>{"M105", "M115"})) << c.name;
        EXPECT_LT(rig.timers.Now(), 100u);  // one round trip or two, not a poll
    }
}

TEST(Connection, AttemptTimesOutAfterFivePolls)
{
    FakeFirmwareOptions silent;
    silent.silent = true;
    PrinterRig rig(std::make_shared<FakeFirmware>(silent));
    rig.ui.SetTemperatureEnabled(false);  // only the attempt's own M105 on the wire
    rig.serial.validateConnection = true;
    rig.serial.OpenConnection("fake", 19200);
    rig.serial.OpenConnection("fake", 19200);  // ignored while the attempt runs
    EXPECT_EQ(rig.ui.Texts("Connecting to port: ").size(), 1u);
    // Polls go out at 0, 1000, 2000, 3000 and 4000 ms and the attempt ends at 5000. Each round
    // looks 1 ms before the next poll: at 999 one command has been sent, at 3999 four.
    for (int second = 1; second <= 4; ++second) {
        rig.timers.AdvanceTo(second * 1000 - 1);
        EXPECT_EQ(rig.ui.RawSent().size(), static_cast<size_t>(second)) << "at " << second << " s";
        rig.timers.AdvanceTo(second * 1000);
        EXPECT_TRUE(rig.serial.IsConnecting());
    }
    EXPECT_FALSE(rig.serial.WaitForConnectionEnd(0));
    rig.timers.AdvanceTo(4999);
    EXPECT_TRUE(rig.serial.IsConnecting());
    rig.timers.AdvanceTo(5000);
    EXPECT_FALSE(rig.serial.IsConnecting());
    EXPECT_FALSE(rig.serial.IsConnected());
    EXPECT_TRUE(rig.serial.WaitForConnectionEnd(0));
    EXPECT_TRUE(rig.ui.LogHas("Send >>Connection attempt timed out"));
    EXPECT_FALSE(rig.ui.Snapshot().connectPressed);
    EXPECT_EQ(rig.ui.Texts("Sending:M81").size(), 0u);  // never connected: no power-off
    // Long after the end the count is still five, so the polling stopped with the attempt; the
    // firmware's own count confirms that the second OpenConnection sent nothing.
    rig.timers.AdvanceTo(20000);
    EXPECT_EQ(rig.ui.RawSent(), std::vector<std::string>(5, "M105"));
    EXPECT_EQ(rig.firmware->GetCounts().linesReceived, 5);
}

TEST(Connection, TemperaturePollChains)
{
    FakeFirmwareOptions silent;
    silent.silent = true;
    PrinterRig rig(std::make_shared<FakeFirmware>(silent));
    auto polls = [&] {
        const std::vector<std::string> sent = rig.ui.RawSent();
        return std::count(sent.begin(), sent.end(), "M105");
    };
    ASSERT_TRUE(rig.ConnectDirect("fake"));
    rig.serial.CloseConnection();
    ASSERT_TRUE(rig.ConnectDirect("fake"));  // each connection starts one more chain
    rig.timers.AdvanceTo(999);
    EXPECT_EQ(polls(), 0);
    rig.timers.AdvanceTo(1000);
    EXPECT_EQ(polls(), 2);
    rig.timers.AdvanceTo(11000);  // without a window every 10 s
    // The firmware answers nothing: the fourth poll waits behind the three
    // commands it owes (and the answer to "M115"), and no more polls pile up.
    EXPECT_EQ(polls(), 3);
    EXPECT_EQ(rig.serial.ManualWaiting(), 1);
    rig.serial.QueueLine("G1 X1");
    rig.serial.silenceProbeMs = 1000000;  // the line stays unanswered: no probes here
    rig.serial.BeginPrint();
    rig.timers.AdvanceTo(21000);  // re-armed, but nothing sent while printing
    EXPECT_EQ(polls(), 3);
    rig.serial.PausePrinting();
    rig.ui.SetTemperatureEnabled(false);
    rig.timers.AdvanceTo(31000);  // "Enable" released: the chains end
    EXPECT_EQ(polls(), 3);
    rig.ui.SetTemperatureEnabled(true);
    rig.timers.AdvanceTo(60000);
    EXPECT_EQ(polls(), 3);
}

TEST(Connection, PortThatCannotOpen)
{
    PrinterRig rig(std::make_shared<FakeFirmware>());
    rig.serial.OpenConnection(kMissingPort, 19200);
    EXPECT_FALSE(rig.serial.IsConnecting());
    EXPECT_FALSE(rig.serial.IsConnected());
    // The failure is reported during OpenConnection itself, without any time passing: one error
    // line, and no attempt left running.
    const std::vector<std::string> errors = rig.ui.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Send >>Exception: open: No such file or directory:/dev/no-such-printer "),
              std::string::npos) << errors[0];
}

TEST(Connection, RealPortThatCannotOpenAndFailingClose)
{
    PrinterRig missing;
    missing.serial.OpenConnection("/dev/no-such-printer", 19200);
    ASSERT_EQ(missing.ui.Errors().size(), 1u);
    EXPECT_NE(missing.ui.Errors()[0].find("Send >>Exception: open: No such file or directory:/dev/no-such-printer "),
              std::string::npos) << missing.ui.Errors()[0];

    // Declared before the rig, so it is destroyed after it and the port outlives the connection.
    PtyPair peer;
    PrinterRig rig;
    rig.serial.OpenConnection(peer.SlavePath(), 12345);  // no such baud rate: open fails half-way
    EXPECT_TRUE(rig.ui.LogHas("Send >>Exception: "));
    // Clears the failed open's message so that the one error counted below comes from closing.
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
    rig.serial.SendRawLine("M105");
    // Connecting has already sent M115, so it is read ahead of the M105 asked for here.
    EXPECT_EQ(peer.ReadLine(10000), "M115");
    EXPECT_EQ(peer.ReadLine(10000), "M105");
}

TEST(Connection, LostPortEndsThePrint)
{
    FakeFirmwareOptions options;
    // The port closes after 50 of the 500 queued lines, well inside the print, so printsFinished
    // must stay 0.
    options.closeAfterLines = 50;
    PrinterRig rig(std::make_shared<FakeFirmware>(options));
    ASSERT_TRUE(rig.ConnectDirect("fake"));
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
    FakeFirmwareOptions silent;
    silent.silent = true;
    PrinterRig rig(std::make_shared<FakeFirmware>(silent));
    rig.Configure([](PrinterSettings& s) {
        s.FileLogginEnabled = true;
        s.ClearLogfilesWhenPrintStarts = true;
    });
    rig.serial.logFilePath = path;
    ASSERT_TRUE(rig.ConnectDirect("fake"));
    rig.serial.SendNumberedLine("G21", 0);
    EXPECT_EQ(rig.Channel().written, "M115\n N0 G21 *26\n");
    rig.serial.CloseConnection();
    EXPECT_EQ(rig.ui.RawSent(), (std::vector<std::string>{"M115", "M81"}));
    EXPECT_EQ(rig.channels.transcript, "M115\n N0 G21 *26\nM81\n") << "the power-off reached the wire";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    const std::regex stamped("(\\d\\d:\\d\\d:\\d\\d Send >>[^\n]*\n)+");
    EXPECT_TRUE(std::regex_match(log, stamped)) << log;
    EXPECT_NE(log.find(" Send >>SendData: N0 G21 *26\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" Send >>Sending:M81 \n"), std::string::npos) << log;
}

}  // namespace

namespace {

// Closing in the middle of a print, with the line window full: the power-off
// still goes out, after the print lines already on the wire.
TEST(Connection, PowerOffReachesTheWireWhileLinesAreOwed)
{
    FakeFirmwareOptions silent;
    silent.silent = true;  // answers nothing: every print line stays owed
    PrinterRig rig(std::make_shared<FakeFirmware>(silent));
    ASSERT_TRUE(rig.ConnectDirect("fake"));
    for (int i = 0; i < 100; ++i)
        rig.serial.QueueLine("G1 X" + std::to_string(i));
    rig.serial.BeginPrint();
    rig.RunUntil([] { return false; }, 200);
    ASSERT_NE(rig.channels.transcript.find("G1 X0"), std::string::npos) << "the print started";
    ASSERT_EQ(rig.channels.transcript.find("G1 X99"), std::string::npos) << "the window holds the rest back";
    rig.serial.CloseConnection();
    const std::string& wire = rig.channels.transcript;
    ASSERT_GE(wire.size(), 4u);
    EXPECT_EQ(wire.substr(wire.size() - 4), "M81\n") << wire;
}

}  // namespace

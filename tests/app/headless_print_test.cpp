// The head-less print road on the controller's printer, against the fake
// firmware at the manual clock: whole prints, refusals and exit codes in
// simulated time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>

#include "FakeChannel.h"
#include "app/AppController.h"
#include "app/HeadlessPrint.h"

namespace {

// Writes small G-code files and hands them to RunHeadlessPrint, which drives a controller wired to
// a fake firmware instead of a serial port. The fixture owns one host, whose timer loop supplies
// the simulated time, and Use swaps in a new firmware and controller when a test needs other
// behaviour. What a print did is then read from three places: its exit code, the progress text
// caught in memory, and the commands the firmware executed or saw on the wire. Use has to come
// before Run, because the controller keeps the channel it was built with.
std::string WriteProgram(const std::string& name, int lines, const std::string& extra = "")
{
    // Named after the process too, so that test runs side by side keep to their own files.
    const std::string path = ::testing::TempDir() + "/" + std::to_string(getpid()) + "_" + name;
    std::ofstream out(path);
    out << "; made by the test\n";
    for (int i = 0; i < lines; ++i)
        out << "G1 X" << i % 100 << " Y" << i % 37 << " E" << i << " F1800\n";
    out << extra;
    return path;
}

struct HeadlessPrint : ::testing::Test {
    // A printer that talks to nobody, on the manual clock.
    ConsoleHost host{/*manualClock=*/true, nullptr};
    TimerLoop& timers = host.timers;
    std::unique_ptr<AppController> controller;
    std::shared_ptr<FakeFirmware> firmware;
    FakeChannelFactory channels;
    HeadlessPrintOptions options;
    // The memory stream allocates this buffer and may move it while it grows; the pointer and the
    // size are valid only after a flush or a close.
    char* said = nullptr;
    size_t saidSize = 0;

    void Use(FakeFirmwareOptions firmwareOptions)
    {
        firmware = std::make_shared<FakeFirmware>(firmwareOptions);
        channels.firmware = firmware;
        channels.timers = &timers;
        channels.transcript.clear();
        // The old controller goes before the new one is built; assigning over it would have both
        // alive on the same host for a moment.
        controller.reset();
        controller = std::make_unique<AppController>(host, channels.Make());
        controller->process.FileLogginEnabled = false;
        controller->UpdatePrinterSettings();
    }
    void SetUp() override
    {
        Use({});
        options.port = "fake";
        options.speed = 115200;
        options.progressStream = open_memstream(&said, &saidSize);
    }
    void TearDown() override
    {
        // Closing still writes to the buffer, so the free has to come second.
        std::fclose(options.progressStream);
        std::free(said);
    }
    int Run() { return RunHeadlessPrint(*controller, timers, options); }
    // Nothing empties the stream between runs, so this is the text of every Run of the test so
    // far.
    std::string Said()
    {
        std::fflush(options.progressStream);
        return std::string(said, saidSize);
    }
};

TEST_F(HeadlessPrint, PrintsAFileToTheEnd)
{
    // The tail adds two empty lines and a command that ends in a carriage return without a
    // newline. Only the command counts: 300 moves and M104 make 301 executed lines, and the return
    // is cut off.
    options.gcodeFile = WriteProgram("headless_ok.gcode", 300, "\n\nM104 S0\r");
    EXPECT_EQ(Run(), kPrintDone);
    const auto executed = firmware->Executed();
    ASSERT_EQ(executed.size(), 301u);
    EXPECT_TRUE(firmware->ExecutedExactlyOnce(301));
    EXPECT_EQ(executed[0].second, "G1 X0 Y0 E0 F1800");
    EXPECT_EQ(executed[299].second, "G1 X99 Y3 E299 F1800");
    EXPECT_EQ(executed[300].second, "M104 S0");
    const std::vector<std::string> raw = firmware->RawCommands();
    ASSERT_GE(raw.size(), 2u);
    EXPECT_EQ(raw[0], "M105");  // validated first
    EXPECT_EQ(raw[1], "M115");  // then asked its name
    EXPECT_NE(Said().find("Print done\n"), std::string::npos) << Said();
}

TEST_F(HeadlessPrint, RefusesWhatItCannotPrint)
{
    const std::string good = WriteProgram("headless_refuse.gcode", 3);
    const std::string longLine = WriteProgram("headless_long.gcode", 3, std::string(70000, 'G') + "\nG1 X1\n");
    struct Case {
        const char* what;
        std::string file;
        std::string port;
        int exit;
        std::string said;
    } cases[] = {
        {"no port", good, "", kPrintUsage, "--print needs the printer's port: --port PORT"},
        {"port that does not open", good, kMissingPort, kPrintConnectionFailed,
         "Could not connect to the printer on /dev/no-such-printer at 115200 baud"},
        {"missing file", ::testing::TempDir() + "/no-such-file.gcode", "fake", kPrintFileUnreadable,
         "Error reading file: "},
        {"a folder", ::testing::TempDir(), "fake", kPrintFileUnreadable, "Error reading file: "},
        {"a device", "/dev/null", "fake", kPrintFileUnreadable, "Error reading file: /dev/null"},
        {"a line over 64 KiB", longLine, "fake", kPrintFileUnreadable, "Line 5 of "},
    };
    for (const Case& c : cases) {
        options.gcodeFile = c.file;
        options.port = c.port;
        EXPECT_EQ(Run(), c.exit) << c.what;
        EXPECT_NE(Said().find(c.said), std::string::npos) << c.what << ": " << Said();
        EXPECT_TRUE(firmware->Executed().empty()) << c.what;
    }
}

TEST_F(HeadlessPrint, SilentFirmwareTimesOut)
{
    FakeFirmwareOptions silent;
    silent.silent = true;
    Use(silent);
    options.gcodeFile = WriteProgram("headless_silent.gcode", 3);
    EXPECT_EQ(Run(), kPrintConnectionFailed);
    // The clock is simulated and counts milliseconds, so the wait costs no real time. The upper
    // bound fails if a sixth full second is spent.
    EXPECT_GE(timers.Now(), 5000u);  // five polls a second apart
    EXPECT_LT(timers.Now(), 6000u);
}

TEST_F(HeadlessPrint, FirmwareThatDiesWithThePortOpen)
{
    FakeFirmwareOptions dies;
    dies.dieAfterLines = 40;
    Use(dies);
    options.gcodeFile = WriteProgram("headless_dies.gcode", 300);
    EXPECT_EQ(Run(), kPrintConnectionLost);
    // Wire lines count from 0, so the 40 executed lines are 0 to 39, and 39 is the last one
    // answered.
    EXPECT_NE(Said().find("The printer stopped answering at line 39\n"), std::string::npos) << Said();
    // After the last answer only probes went out: the lines already in flight
    // were the last print lines sent.
    const std::string& wire = channels.transcript;
    EXPECT_EQ(firmware->Executed().size(), 40u);
    const size_t lastLine = wire.rfind(" N4");
    ASSERT_NE(lastLine, std::string::npos);
    const std::string after = wire.substr(wire.find('\n', lastLine) + 1);
    EXPECT_EQ(after, "M105\nM105\nM105\n") << after;  // not even a power-off to a firmware that is gone
    EXPECT_LT(timers.Now(), 35000u);
}

TEST_F(HeadlessPrint, FirmwareThatRejectsEveryLine)
{
    FakeFirmwareOptions damaged;
    damaged.corruptRate = 1.0;
    Use(damaged);
    options.gcodeFile = WriteProgram("headless_rejected.gcode", 300);
    EXPECT_EQ(Run(), kPrintConnectionLost);
    EXPECT_NE(Said().find("The printer rejected line 0 10 times\n"), std::string::npos) << Said();
    // Ten rewinds, each with the line sent behind it refused as well.
    EXPECT_LE(firmware->GetCounts().resendRequests, 40);
}

TEST_F(HeadlessPrint, LostPort)
{
    FakeFirmwareOptions lost;
    lost.closeAfterLines = 40;
    Use(lost);
    options.gcodeFile = WriteProgram("headless_lost.gcode", 300);
    EXPECT_EQ(Run(), kPrintConnectionLost);
    EXPECT_NE(Said().find("Connection to the printer lost at line"), std::string::npos) << Said();
}

TEST_F(HeadlessPrint, SignalsStopThePrint)
{
    const struct {
        int signal;
        int exit;
    } cases[] = {{SIGINT, kPrintInterrupted}, {SIGTERM, kPrintTerminated}, {SIGHUP, kPrintHangUp}};
    for (const auto& c : cases) {
        FakeFirmwareOptions slow;
        slow.plannerSlots = 2;
        slow.moveTimeUs = 5000;  // 200 lines a second: the print is still running when the signal comes
        Use(slow);
        options.gcodeFile = WriteProgram("headless_signal.gcode", 3000);
        // Set before Run, which returns only when the print is over. The signal is raised on this
        // thread from inside the timer loop; 3000 lines at 200 a second need 15 seconds, so at 2
        // seconds most of the file is still unsent.
        timers.Start(2.0, [&] { std::raise(c.signal); });
        EXPECT_EQ(Run(), c.exit) << c.signal;
        const size_t executed = firmware->Executed().size();
        EXPECT_GE(executed, 100u) << c.signal;
        EXPECT_LT(executed, 3000u) << c.signal;
        EXPECT_NE(Said().find("Interrupted: printing stopped at line"), std::string::npos) << Said();
    }
    // The handlers are the old ones again.
    struct sigaction now {};
    // With a null new action the call only reads the current handler.
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace

/*
 * Prints generated files through RunHeadlessPrint and checks the returned code and, where a print
 * ran, the lines the firmware executed. The fixture gives each test fresh settings and options;
 * the test fills in file and port and then makes the call, which blocks until the print ends or
 * fails. The peer is created first, because it supplies the port name.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "FakePrinter.h"
#include "PtyPair.h"
#include "printer/HeadlessPrint.h"
#include "process/ProcessController.h"

namespace {

// Line i carries E i, so a skipped or repeated line shows. The leading comment is not executed:
// 300 lines give 300 moves, the last with X 299 % 100 = 99 and Y 299 % 37 = 3.
std::string WriteProgram(const std::string& name, int lines)
{
    // Named after the process too, so that test runs side by side keep to their own files.
    const std::string path = ::testing::TempDir() + "/" + std::to_string(getpid()) + "_" + name;
    std::ofstream out(path);
    out << "; made by the test\n";
    for (int i = 0; i < lines; ++i)
        out << "G1 X" << i % 100 << " Y" << i % 37 << " E" << i << " F1800\n";
    return path;
}

struct HeadlessPrint : ::testing::Test {
    ProcessController settings;
    HeadlessPrintOptions options;
    void SetUp() override
    {
        settings.FileLogginEnabled = false;
        options.logStream = nullptr;
        options.speed = 115200;
    }
};

TEST_F(HeadlessPrint, PrintsAFileToTheEnd)
{
    FakePrinter firmware;
    options.gcodeFile = WriteProgram("headless_ok.gcode", 300);
    options.port = firmware.PortName();
    EXPECT_EQ(RunHeadlessPrint(settings, options), kPrintDone);
    const auto executed = firmware.Executed();
    ASSERT_EQ(executed.size(), 300u);
    EXPECT_EQ(executed[0].second, "G1 X0 Y0 E0 F1800");
    EXPECT_EQ(executed[299].second, "G1 X99 Y3 E299 F1800");
    EXPECT_EQ(firmware.RawCommands().front(), "M105");  // validated first
}

TEST_F(HeadlessPrint, RefusesWhatItCannotPrint)
{
    options.gcodeFile = WriteProgram("headless_refuse.gcode", 3);
    EXPECT_EQ(RunHeadlessPrint(settings, options), kPrintUsage);  // no port
    options.port = "/dev/no-such-printer";
    EXPECT_EQ(RunHeadlessPrint(settings, options), kPrintConnectionFailed);
    // The port still names the missing device, so this also shows that an unreadable file is
    // reported ahead of a failed connection.
    options.gcodeFile = ::testing::TempDir() + "/no-such-file.gcode";
    EXPECT_EQ(RunHeadlessPrint(settings, options), kPrintFileUnreadable);
}

TEST_F(HeadlessPrint, SilentFirmwareTimesOut)
{
    PtyPair silent;
    options.gcodeFile = WriteProgram("headless_silent.gcode", 3);
    options.port = silent.SlavePath();
    EXPECT_EQ(RunHeadlessPrint(settings, options), kPrintConnectionFailed);
}

TEST_F(HeadlessPrint, LostPortAndCtrlC)
{
    {
        FakePrinterOptions lost;
        lost.closeAfterLines = 40;
        FakePrinter firmware(lost);
        options.gcodeFile = WriteProgram("headless_lost.gcode", 300);
        options.port = firmware.PortName();
        EXPECT_EQ(RunHeadlessPrint(settings, options), kPrintConnectionLost);
    }
    {
        FakePrinterOptions slow;
        slow.plannerSlots = 2;
        slow.moveTimeUs = 5000;  // 200 lines a second: the print is still running when Ctrl-C comes
        FakePrinter firmware(slow);
        options.gcodeFile = WriteProgram("headless_interrupt.gcode", 3000);
        options.port = firmware.PortName();
        // The call below blocks, so the signal comes from a second thread. It waits for 20
        // executed lines so that the print is under way; SIGINT would otherwise end the whole test
        // program by default.
        std::thread user([&] {
            if (firmware.WaitForExecuted(20, 20000))
                kill(getpid(), SIGINT);
        });
        EXPECT_EQ(RunHeadlessPrint(settings, options), kPrintInterrupted);
        user.join();
        const size_t executed = firmware.Executed().size();
        EXPECT_GE(executed, 20u);
        EXPECT_LT(executed, 3000u);
        // Once it stopped only the lines already in flight (the window of 4) can follow.
        EXPECT_FALSE(firmware.WaitForExecuted(executed + settings.ReceivingBufferSize + 1, 500));
    }
}

}  // namespace

// The printer UI the window uses: updates from any thread are recorded and
// applied on the main thread, which never holds up the I/O thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "PrinterRig.h"
#include "printer/QueuedPrinterUI.h"

namespace {

// Main-thread widgets that count what reaches them.
class CountingWidgets : public PrinterWidgets {
public:
    void AddCommunicationLog(const std::string& line, bool isError) override
    {
        logs.push_back((isError ? "E " : "C ") + line);
    }
    void AddEchoLog(const std::string& line) override { logs.push_back("e " + line); }
    void ClearCommunicationLog() override { logs.push_back("clear"); }
    void SetConnectButtons(bool pressed) override { connect.push_back(pressed); }
    void SetCurrentTemp(const std::string& text) override { temps.push_back(text); }
    void SetProgress(int value, int maximum) override { progress.emplace_back(value, maximum); }
    void SetProgressLabel(const std::string& label) override { labels.push_back(label); }
    void SetPrintButton(const std::string& label, bool, bool) override { printButton.push_back(label); }
    void SetPauseButton(const std::string& label, bool, bool) override { pauseButton.push_back(label); }
    void ShowPorts(const std::vector<std::string>& names, const std::vector<bool>&) override { ports = names; }
    void ShowPrintError(const std::string& message) override { errors.push_back(message); }

    std::vector<std::string> logs, temps, labels, printButton, pauseButton, ports, errors;
    std::vector<bool> connect;
    std::vector<std::pair<int, int>> progress;
};

TEST(QueuedPrinterUI, LastValueWinsLogsKeepTheirOrderOneWakePerBatch)
{
    int wakes = 0;
    QueuedPrinterUI queue([&] { ++wakes; });
    queue.AddCommunicationLog("one", false);
    queue.SetCurrentTemp("20");
    queue.ClearCommunicationLog();
    queue.AddCommunicationLog("two", true);
    queue.AddEchoLog("three");
    queue.SetCurrentTemp("21");
    for (int i = 0; i <= 100; ++i)
        queue.SetProgress(i, 100);
    queue.SetProgressLabel("Printing");
    queue.SetProgressLabel("Print done");
    queue.SetPrintButton("Print", false, true);
    queue.ShowPrintError("The printer stopped answering at line 7");
    EXPECT_EQ(wakes, 1);

    CountingWidgets widgets;
    EXPECT_EQ(queue.Drain(widgets), 9);
    EXPECT_EQ(widgets.logs, (std::vector<std::string>{"C one", "clear", "E two", "e three"}));
    EXPECT_EQ(widgets.temps, std::vector<std::string>{"21"});
    EXPECT_EQ(widgets.progress, (std::vector<std::pair<int, int>>{{100, 100}}));
    EXPECT_EQ(widgets.labels, std::vector<std::string>{"Print done"});
    EXPECT_EQ(widgets.printButton, std::vector<std::string>{"Print"});
    EXPECT_TRUE(widgets.pauseButton.empty());
    EXPECT_EQ(widgets.errors, std::vector<std::string>{"The printer stopped answering at line 7"});

    EXPECT_EQ(queue.Drain(widgets), 0);  // nothing new
    queue.SetConnectButtons(true);
    EXPECT_EQ(wakes, 2);  // the first update after a drain wakes again
    queue.SetConnectButtons(false);
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(queue.Drain(widgets), 1);
    EXPECT_EQ(widgets.connect, std::vector<bool>{false});
}

TEST(QueuedPrinterUI, ValuesTheConnectionReadsAreTheMainThreadsAtOnce)
{
    QueuedPrinterUI queue;
    EXPECT_EQ(queue.SpeedMultiplier(), 1.0);
    EXPECT_TRUE(queue.TemperatureReadingEnabled());
    queue.SetSpeedMultiplier(1.5);
    queue.SetExtrusionMultiplier(0.8);
    queue.SetTemperatureEnabled(false);
    EXPECT_EQ(queue.SpeedMultiplier(), 1.5);
    EXPECT_EQ(queue.ExtrusionMultiplier(), 0.8);
    EXPECT_FALSE(queue.TemperatureReadingEnabled());
}

TEST(QueuedPrinterUI, APrintRunsToTheEndWhileTheMainThreadIsBusy)
{
    // The I/O thread is the fake channel's own; the main thread takes no part
    // until it drains, which it does only after a busy second.
    auto firmware = std::make_shared<FakeFirmware>();
    QueuedPrinterUI queue([] {});
    TimerLoop timers;
    PrinterSettings settings = PrinterRig::QuietSettings();
    settings.ValidateConnection = false;
    RepRapSerial serial(settings, queue, timers, [&](SerialReceiver receiver) -> std::unique_ptr<SerialChannel> {
        return std::make_unique<ThreadedFakeChannel>(firmware, std::move(receiver));
    });
    PlainTextBuffer result;
    std::string program;
    for (int i = 0; i < 2000; ++i)
        program += "G1 X" + std::to_string(i % 200) + " Y" + std::to_string(i % 150) + "\n";
    result.SetText(program);
    PrinterControl control(serial, queue, result, timers);
    serial.OpenConnection("fake", 115200);
    ASSERT_TRUE(serial.IsConnected());
    ASSERT_TRUE(control.BeginPrintJob());

    // Busy: a long callback that lets nothing else run on this thread.
    const auto busyUntil = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    bool finishedWhileBusy = false;
    while (std::chrono::steady_clock::now() < busyUntil) {
        if (serial.Stats().printsFinished == 1) {
            finishedWhileBusy = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(finishedWhileBusy) << firmware->Executed().size() << " lines executed";
    EXPECT_TRUE(firmware->ExecutedExactlyOnce(2000));
    EXPECT_EQ(queue.Wakes(), 1);  // one batch, waiting for the main thread

    CountingWidgets widgets;
    queue.Drain(widgets);
    EXPECT_EQ(widgets.labels.back(), "Print done");
    EXPECT_EQ(widgets.printButton.back(), "Print");
    EXPECT_GE(widgets.logs.size(), 2000u);
    serial.CloseConnection(false);
}

TEST(QueuedPrinterUI, PrintWhileDisconnectedReturnsAtOnceAndStartsOnceConnected)
{
    FakeFirmwareOptions slowBoot;
    slowBoot.bootUs = 2000000;  // deaf for two seconds after the port opens
    PrinterRig rig(std::make_shared<FakeFirmware>(slowBoot));
    rig.Configure([](PrinterSettings& s) { s.m_sPortName = "fake"; });
    rig.result.SetText("G21\nG1 X1\nG1 X2\n");
    EXPECT_EQ(rig.control.ConnectAndPrint(), PrinterControl::Start::WaitingForConnection);
    EXPECT_EQ(rig.timers.Now(), 0u);  // returned without letting any time pass
    EXPECT_TRUE(rig.serial.IsConnecting());
    EXPECT_FALSE(rig.serial.IsPrinting());
    RecordingAlerts alerts;
    EXPECT_EQ(rig.control.ConnectAndPrint(), PrinterControl::Start::Refused);  // one print at a time
    EXPECT_EQ(alerts.messages, std::vector<std::string>{"Already printing.\nCannot start printing"});

    // The timers go on meanwhile: the attempt polls at 1, 2, 3 s; the answer to the third comes.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.serial.Stats().printsFinished == 1; }, 10000));
    EXPECT_GE(rig.timers.Now(), 2000u);
    EXPECT_LT(rig.timers.Now(), 4000u);
    EXPECT_TRUE(rig.firmware->ExecutedExactlyOnce(3));
    EXPECT_EQ(rig.ui.Snapshot().progressLabel, "Print done");

    // With no printer at all the attempt ends and the print is refused, once.
    PrinterRig none(std::make_shared<FakeFirmware>(slowBoot));
    none.Configure([](PrinterSettings& s) { s.m_sPortName = kMissingPort; });
    none.result.SetText("G21\n");
    alerts.messages.clear();
    EXPECT_EQ(none.control.ConnectAndPrint(), PrinterControl::Start::Refused);
    EXPECT_EQ(alerts.messages, std::vector<std::string>{"Not connected to printer.\nCannot start printing"});
}

}  // namespace

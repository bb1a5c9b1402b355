#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/PrintMonitor.h"
#include "printer/PrinterUI.h"
#include "printer/QueuedPrinterUI.h"

class MainWindow;
class Fl_Multi_Browser;

// "1 command waiting", "3 commands waiting".
std::string CommandsWaitingLabel(int count);

// The printer's widgets in the window. The connection writes to `queue` from
// any thread; the first update after a drain wakes the main loop, which then
// applies everything queued here in one go, so the I/O thread never waits for
// the toolkit and thousands of log lines cost one wake-up.
class PrinterPanel : public PrinterWidgets {
public:
    explicit PrinterPanel(MainWindow& window);
    ~PrinterPanel() override;

    // Main thread only: the widget updates.
    void AddCommunicationLog(const std::string& line, bool isError) override;
    void AddEchoLog(const std::string& line) override;
    void ClearCommunicationLog() override;
    void SetConnectButtons(bool pressed) override;
    void SetCurrentTemp(const std::string& text) override;
    void SetProgress(int value, int maximum) override;
    void SetProgressLabel(const std::string& label) override;
    void SetPrintTimes(const PrintTimes& times) override;
    void SetPrintButton(const std::string& label, bool pressed, bool active) override;
    void SetPauseButton(const std::string& label, bool pressed, bool active) override;
    void ShowPorts(const std::vector<std::string>& names, const std::vector<bool>& present) override;
    void ShowPrintError(const std::string& message) override;
    // "3 commands waiting" on the progress bar while manual commands wait for
    // the firmware; the print's own label comes back when none waits.
    void SetCommandsWaiting(int count) override;

    // Applies what the connection queued; trims and scrolls the logs once.
    void Drain();
    // The controls the connection reads changed.
    void ReadControls();
    // Drops lines above "Keep only the last # lines:" from the top of each log.
    void TrimLogs();

    QueuedPrinterUI queue;
    // The progress area's figures: the print's lines and times, the temperatures.
    PrintProgress progress;
    TemperatureHistory temperatures;
    // Seconds on a steady clock; tests set their own.
    std::function<double()> clock;
    double Now() const;
    // Puts the figures into the progress area.
    void ShowPrintProgress();

private:
    static constexpr double kDrainDelay = 0.05;
    static void DrainLater(void* data);
    static void DrainNow(void* data);

    // Log lines of the drain under way; only the last "Keep only the last #
    // lines:" of them reach a list, so a burst costs the list no more than that.
    struct PendingLines {
        Fl_Multi_Browser* log;
        std::vector<std::string> lines;
    };
    void ShowPending(PendingLines& pending, int keep);

    MainWindow& m_window;
    std::string m_progressLabel;  // the print's label, under the waiting count
    int m_commandsWaiting = 0;
    bool m_printFailed = false;
    PendingLines m_communication{}, m_errors{}, m_echo{};
};

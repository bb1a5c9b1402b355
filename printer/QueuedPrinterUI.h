#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "printer/PrinterUI.h"

// The printer UI a window gives the printer connection, so that the serial I/O
// thread never waits for the toolkit.
//
// Any thread may call the PrinterWidgets members: each only records the update
// under a short lock of this object. Per widget the last value wins; log lines
// (and log clears) are kept in order. The first update after a Drain calls
// `wake` once (the window passes a function that calls Fl::awake), and the
// main thread then calls Drain(widgets), which applies everything recorded to
// its main-thread-only widgets, outside the lock. Until the next Drain further
// updates wake nobody.
//
// The values the connection reads back (multipliers, the temperature "Enable"
// button) are atomics: the main thread writes them from the widget callbacks
// through the setters below, and the I/O thread reads them without a lock.
//
// `wake` runs on the thread that made the update and must not block either;
// it may be empty (then whoever owns the main loop drains on its own timer).
class QueuedPrinterUI : public PrinterUI {
public:
    explicit QueuedPrinterUI(std::function<void()> wake = {}, bool hasWindow = true);

    // ---- Any thread ----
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
    void SetCommandsWaiting(int count) override;
    double SpeedMultiplier() override { return m_speed; }
    double ExtrusionMultiplier() override { return m_extrusion; }
    bool TemperatureReadingEnabled() override { return m_temperatureEnabled; }
    bool HasWindow() const override { return m_hasWindow; }

    // ---- Main thread ----
    // Applies every update recorded since the last Drain to `widgets`, log
    // lines first in their order, then each widget's last value. Returns the
    // number of widget calls made.
    int Drain(PrinterWidgets& widgets);
    void SetSpeedMultiplier(double value) { m_speed = value; }
    void SetExtrusionMultiplier(double value) { m_extrusion = value; }
    void SetTemperatureEnabled(bool on) { m_temperatureEnabled = on; }

    // How often wake was called; for tests and diagnostics.
    long Wakes() const { return m_wakes; }

private:
    struct Button {
        std::string label;
        bool pressed = false;
        bool active = false;
    };
    // One log entry: a line for a log, or a clear of "Communication Log".
    struct LogEntry {
        enum class Kind { Communication, Error, Echo, Clear } kind;
        std::string line;
    };
    struct Pending {
        std::vector<LogEntry> logs;
        std::optional<bool> connectButtons;
        std::optional<std::string> currentTemp;
        std::optional<std::pair<int, int>> progress;
        std::optional<std::string> progressLabel;
        std::optional<PrintTimes> printTimes;
        std::optional<Button> printButton;
        std::optional<Button> pauseButton;
        std::optional<std::pair<std::vector<std::string>, std::vector<bool>>> ports;
        std::vector<std::string> printErrors;
        std::optional<int> commandsWaiting;
    };
    // Records one update under the lock; wakes the main thread when it is the first since a Drain.
    template <class F>
    void Record(F&& update);

    std::function<void()> m_wake;
    const bool m_hasWindow;
    std::mutex m_lock;
    Pending m_pending;
    bool m_woken = false;
    std::atomic<long> m_wakes{0};
    std::atomic<double> m_speed{1.0};
    std::atomic<double> m_extrusion{1.0};
    std::atomic<bool> m_temperatureEnabled{true};
};

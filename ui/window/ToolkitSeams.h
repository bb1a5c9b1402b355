#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "common/Alerts.h"
#include "common/Progress.h"
#include "printer/PrinterTimers.h"

class Fl_Progress;

// Alerts as the toolkit's dialog: a beep, then the message with one button.
class DialogAlerts : public AlertSink {
public:
    void Alert(const std::string& message) override;
};

// The main window's progress bar. Pending events are handled between layers,
// so the window answers during a conversion; closing the window asks the
// conversion to stop.
class ProgressBarSink : public ProgressSink {
public:
    // With showLabel, labels go there (the status line) instead of onto the bar.
    explicit ProgressBarSink(Fl_Progress& bar, std::function<void(const std::string&)> showLabel = {})
        : m_bar(bar), m_showLabel(std::move(showLabel))
    {
    }
    void SetLabel(const std::string& label) override;
    void SetMaximum(double maximum) override;
    void SetValue(double value) override;
    void HandlePendingEvents() override;
    bool StopRequested() override { return stop; }

    bool stop = false;

private:
    Fl_Progress& m_bar;
    std::function<void(const std::string&)> m_showLabel;
};

// The printer's timers as toolkit timers. They run on the main thread; a
// timer started from another thread is handed over through the toolkit's
// wake-up message.
class ToolkitTimers : public PrinterTimers {
public:
    ToolkitTimers() : m_mainThread(std::this_thread::get_id()) {}
    void Start(double seconds, std::function<void()> callback) override;

private:
    std::thread::id m_mainThread;
};

/*
 * Implements the program's alert, progress and timer interfaces on the toolkit; a timer started on
 * another thread is first moved to the main one.
 */
#include "ui/window/ToolkitSeams.h"

#include <FL/Fl.H>
#include <FL/Fl_Progress.H>
#include <FL/fl_ask.H>

void DialogAlerts::Alert(const std::string& message)
{
    fl_beep();
    // The message goes in as an argument, so a percent sign in it is shown as it is.
    fl_alert("%s", message.c_str());
}

void ProgressBarSink::SetLabel(const std::string& label)
{
    if (m_showLabel) {
        m_showLabel(label);
        return;
    }
    m_bar.copy_label(label.c_str());
    m_bar.redraw();
}

void ProgressBarSink::SetMaximum(double maximum)
{
    m_bar.maximum(static_cast<float>(maximum));
    m_bar.redraw();
}

void ProgressBarSink::SetValue(double value)
{
    m_bar.value(static_cast<float>(value));
    m_bar.redraw();
}

// Does not wait for events, but their callbacks run inside this call, so `stop` may have changed
// when it returns.
void ProgressBarSink::HandlePendingEvents()
{
    Fl::check();
}

namespace {

// Allocated by Start and freed by RunTimer after its single run; StartOnMainThread only passes the
// pointer on.
struct PendingTimer {
    double seconds;
    std::function<void()> callback;
};

void RunTimer(void* data)
{
    PendingTimer* timer = static_cast<PendingTimer*>(data);
    timer->callback();
    delete timer;
}

void StartOnMainThread(void* data)
{
    PendingTimer* timer = static_cast<PendingTimer*>(data);
    Fl::add_timeout(timer->seconds, &RunTimer, timer);
}

}  // namespace

void ToolkitTimers::Start(double seconds, std::function<void()> callback)
{
    PendingTimer* timer = new PendingTimer{seconds, std::move(callback)};
    if (std::this_thread::get_id() == m_mainThread)
        StartOnMainThread(timer);
    else
        Fl::awake(&StartOnMainThread, timer);
}

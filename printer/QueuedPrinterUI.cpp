/*
 * Collects widget updates into one pending record and replays them on real widgets when drained.
 * Each setter hands Record a small lambda that edits m_pending under m_lock; plain state
 * overwrites an optional, while log entries and print errors are appended. Drain takes the whole
 * record and resets m_woken in the same locked section, so an update lands either in the batch
 * being applied or in the next one, which wakes again.
 */
#include "printer/QueuedPrinterUI.h"

QueuedPrinterUI::QueuedPrinterUI(std::function<void()> wake, bool hasWindow)
    : m_wake(std::move(wake)), m_hasWindow(hasWindow)
{
}

// The update runs with m_lock held, so it must stay short and must not call back into this object:
// the mutex is not recursive.
template <class F>
void QueuedPrinterUI::Record(F&& update)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        update(m_pending);
        // Decided under the lock, so of several threads recording at once just one finds m_woken
        // false: three updates before a Drain give one wake.
        wake = !m_woken;
        m_woken = true;
    }
    // Past the lock, so a wake that led straight to Drain would not deadlock on m_lock.
    if (wake) {
        ++m_wakes;
        if (m_wake)
            m_wake();
    }
}

void QueuedPrinterUI::AddCommunicationLog(const std::string& line, bool isError)
{
    Record([&](Pending& p) {
        p.logs.push_back({isError ? LogEntry::Kind::Error : LogEntry::Kind::Communication, line});
    });
}

void QueuedPrinterUI::AddEchoLog(const std::string& line)
{
    Record([&](Pending& p) { p.logs.push_back({LogEntry::Kind::Echo, line}); });
}

void QueuedPrinterUI::ClearCommunicationLog()
{
    // The clear takes its place in the queue, so lines recorded after it are also applied after
    // it.
    Record([&](Pending& p) { p.logs.push_back({LogEntry::Kind::Clear, {}}); });
}

void QueuedPrinterUI::SetConnectButtons(bool pressed)
{
    Record([&](Pending& p) { p.connectButtons = pressed; });
}

void QueuedPrinterUI::SetCurrentTemp(const std::string& text)
{
    Record([&](Pending& p) { p.currentTemp = text; });
}

void QueuedPrinterUI::SetProgress(int value, int maximum)
{
    Record([&](Pending& p) { p.progress = std::make_pair(value, maximum); });
}

void QueuedPrinterUI::SetPrintTimes(const PrintTimes& times)
{
    Record([&](Pending& p) { p.printTimes = times; });
}

void QueuedPrinterUI::SetProgressLabel(const std::string& label)
{
    Record([&](Pending& p) { p.progressLabel = label; });
}

void QueuedPrinterUI::SetPrintButton(const std::string& label, bool pressed, bool active)
{
    Record([&](Pending& p) { p.printButton = Button{label, pressed, active}; });
}

void QueuedPrinterUI::SetPauseButton(const std::string& label, bool pressed, bool active)
{
    Record([&](Pending& p) { p.pauseButton = Button{label, pressed, active}; });
}

void QueuedPrinterUI::ShowPorts(const std::vector<std::string>& names, const std::vector<bool>& present)
{
    Record([&](Pending& p) { p.ports = std::make_pair(names, present); });
}

void QueuedPrinterUI::ShowPrintError(const std::string& message)
{
    // Appended, not overwritten: two failures before one Drain are both shown.
    Record([&](Pending& p) { p.printErrors.push_back(message); });
}

void QueuedPrinterUI::SetCommandsWaiting(int count)
{
    Record([&](Pending& p) { p.commandsWaiting = count; });
}

int QueuedPrinterUI::Drain(PrinterWidgets& widgets)
{
    Pending batch;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The fresh batch leaves m_pending empty, and the lock is held for a swap instead of for
        // the widget calls.
        std::swap(batch, m_pending);
        m_woken = false;
    }
    // Outside the lock: the widgets may take as long as they like.
    int calls = 0;
    for (const LogEntry& entry : batch.logs) {
        switch (entry.kind) {
        case LogEntry::Kind::Communication: widgets.AddCommunicationLog(entry.line, false); break;
        case LogEntry::Kind::Error: widgets.AddCommunicationLog(entry.line, true); break;
        case LogEntry::Kind::Echo: widgets.AddEchoLog(entry.line); break;
        case LogEntry::Kind::Clear: widgets.ClearCommunicationLog(); break;
        }
        ++calls;
    }
    // Counts a call just when the optional was set: two log lines, a temperature and a progress
    // value make Drain return 4.
    auto call = [&calls](bool has, auto&& apply) {
        if (has) {
            apply();
            ++calls;
        }
    };
    call(batch.connectButtons.has_value(), [&] { widgets.SetConnectButtons(*batch.connectButtons); });
    call(batch.currentTemp.has_value(), [&] { widgets.SetCurrentTemp(*batch.currentTemp); });
    call(batch.progress.has_value(), [&] { widgets.SetProgress(batch.progress->first, batch.progress->second); });
    call(batch.progressLabel.has_value(), [&] { widgets.SetProgressLabel(*batch.progressLabel); });
    call(batch.printTimes.has_value(), [&] { widgets.SetPrintTimes(*batch.printTimes); });
    call(batch.printButton.has_value(), [&] {
        widgets.SetPrintButton(batch.printButton->label, batch.printButton->pressed, batch.printButton->active);
    });
    call(batch.pauseButton.has_value(), [&] {
        widgets.SetPauseButton(batch.pauseButton->label, batch.pauseButton->pressed, batch.pauseButton->active);
    });
    call(batch.ports.has_value(), [&] { widgets.ShowPorts(batch.ports->first, batch.ports->second); });
    call(batch.commandsWaiting.has_value(), [&] { widgets.SetCommandsWaiting(*batch.commandsWaiting); });
    for (const std::string& message : batch.printErrors) {
        widgets.ShowPrintError(message);
        ++calls;
    }
    return calls;
}

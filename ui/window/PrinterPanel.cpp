#include "ui/window/PrinterPanel.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Value_Slider.H>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>

#include "common/Alerts.h"
#include "ui/window/MainWindow.h"
#include "ui/window/TemperatureGraph.h"

namespace {

// Wake-up messages cannot be taken back; one that arrives after its panel was
// destroyed (a test's window) finds it gone from here and does nothing.
std::mutex g_liveLock;
// Holds addresses that are only compared, so a pointer to a destroyed panel can be looked up
// without being followed.
std::set<PrinterPanel*> g_live;

// Setting the value runs no callback, so showing a state does not trigger the button's action. The
// label is copied, and the print and pause callbacks later read it to choose what to do.
void ShowButton(Fl_Button* button, const std::string& label, bool pressed, bool active)
{
    button->copy_label(label.c_str());
    button->value(pressed ? 1 : 0);
    if (active)
        button->activate();
    else
        button->deactivate();
    button->redraw();
}

// Rebuilds the menu only, so the text in the input field stays. An absent port is listed but
// cannot be picked, and a name without an entry in present counts as present: with three names and
// {true, false}, only the second is greyed.
void ShowPortList(Fl_Input_Choice* choice, const std::vector<std::string>& names, const std::vector<bool>& present)
{
    Fl_Menu_Button* menu = choice->menubutton();
    menu->clear();
    for (size_t i = 0; i < names.size(); ++i) {
        // A slash in a menu text makes a submenu; a port's path must stay whole.
        const int index = menu->add("port");
        // The renaming must come before the next add(), which would otherwise find the entry
        // "port" and reuse it.
        menu->replace(index, names[i].c_str());
        if (i < present.size() && !present[i])
            menu->mode(index, menu->mode(index) | FL_MENU_INACTIVE);
    }
}

}  // namespace

// The queue calls the lambda when it has work. Fl::awake may be called from another thread and has
// DrainLater run on the FLTK thread.
PrinterPanel::PrinterPanel(MainWindow& window)
    : queue([this] { Fl::awake(&PrinterPanel::DrainLater, this); }), m_window(window)
{
    std::lock_guard<std::mutex> hold(g_liveLock);
    g_live.insert(this);
}

// Both steps are needed: DrainNow does not check that its panel is alive, so its timer must go,
// and a wake-up still under way is stopped by the missing entry in g_live.
PrinterPanel::~PrinterPanel()
{
    Fl::remove_timeout(&PrinterPanel::DrainNow, this);
    std::lock_guard<std::mutex> hold(g_liveLock);
    g_live.erase(this);
}

// Several wake-ups before the timer fires share one drain, because a second timer is not added
// while one is waiting.
void PrinterPanel::DrainLater(void* data)
{
    PrinterPanel* panel = static_cast<PrinterPanel*>(data);
    {
        std::lock_guard<std::mutex> hold(g_liveLock);
        if (g_live.count(panel) == 0)
            return;
    }
    // The widgets catch up a twentieth of a second later, with everything the
    // connection queued meanwhile: during a print that is hundreds of log
    // lines per drain instead of a few, and the lists take only what they keep.
    if (!Fl::has_timeout(&PrinterPanel::DrainNow, panel))
        Fl::add_timeout(kDrainDelay, &PrinterPanel::DrainNow, panel);
}

void PrinterPanel::DrainNow(void* data)
{
    static_cast<PrinterPanel*>(data)->Drain();
}

// The list pointers are set first so that each pending list knows its browser. Draining then fills
// the pending lists, and showing them comes last.
void PrinterPanel::Drain()
{
    m_communication.log = m_window.communicationLog;
    m_errors.log = m_window.errorLog;
    m_echo.log = m_window.echoLog;
    queue.Drain(*this);
    const int keep = std::max(1, static_cast<int>(m_window.keepLines->value()));
    bool logged = false;
    for (PendingLines* pending : {&m_communication, &m_errors, &m_echo}) {
        // Must be noted before ShowPending, which empties the lines.
        logged = logged || !pending->lines.empty();
        ShowPending(*pending, keep);
    }
    if (logged && m_window.autoScroll->value())
        for (Fl_Multi_Browser* log : {m_window.communicationLog, m_window.errorLog, m_window.echoLog})
            log->bottomline(log->size());
}

void PrinterPanel::ShowPending(PendingLines& pending, int keep)
{
    if (pending.lines.empty())
        return;
    const size_t count = pending.lines.size();
    const size_t first = count > size_t(keep) ? count - size_t(keep) : 0;
    if (count >= size_t(keep))
        pending.log->clear();
    for (size_t i = first; i < count; ++i)
        pending.log->add(pending.lines[i].c_str());
    pending.lines.clear();
    while (pending.log->size() > keep)
        pending.log->remove(1);
}

namespace {

// A log line of the temperature poll: "M105" going out, or a report coming
// back ("ok T:22 @:0 B:0", "T:22.0/0.0 B:22.0/0.0").
bool IsTemperaturePollLine(const std::string& line)
{
    const size_t at = line.find(">>");
    if (at == std::string::npos)
        return false;
    const std::string text = line.substr(at + 2);
    auto starts = [&text](const char* head) { return text.compare(0, std::char_traits<char>::length(head), head) == 0; };
    return starts("Sending:M105 ") || starts("Received:ok T:") || starts("Received:T:");
}

}  // namespace

void PrinterPanel::AddCommunicationLog(const std::string& line, bool isError)
{
    // Every report the firmware sends reaches the graph, shown in the log or not.
    const size_t received = line.find(">>Received:");
    TemperatureReport report;
    if (received != std::string::npos && ParseTemperatureReport(line.substr(received + 11), report))
        temperatures.Add(Now(), report);
    if (!isError && m_window.hideTemperaturePolls->value() && IsTemperaturePollLine(line))
        return;
    m_communication.lines.push_back(line);
    if (isError)
        m_errors.lines.push_back(line);
}

void PrinterPanel::AddEchoLog(const std::string& line)
{
    m_echo.lines.push_back(line);
}

void PrinterPanel::ClearCommunicationLog()
{
    // Without this, lines collected earlier in the same drain would come back after the clearing.
    m_communication.lines.clear();
    m_window.communicationLog->clear();
}

void PrinterPanel::SetConnectButtons(bool pressed)
{
    for (Fl_Light_Button* b : {m_window.connect, m_window.simpleConnect}) {
        b->value(pressed ? 1 : 0);
        b->redraw();
    }
}

void PrinterPanel::SetCurrentTemp(const std::string& text)
{
    m_window.currentTemp->value(text.c_str());
}

double PrinterPanel::Now() const
{
    return clock ? clock() : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void PrinterPanel::ShowPrintProgress()
{
    const double now = Now();
    m_window.printProgressText->copy_label(progress.Text(now).c_str());
    m_window.printProgressText->redraw();
    m_window.temperatureGraph->now = now;
    m_window.temperatureGraph->redraw();
}

void PrinterPanel::SetProgress(int value, int maximum)
{
    // A print (or its restart) begins at line 0; later calls say how far it is.
    if (value == 0 && maximum > 0)
        progress.Start(Now(), maximum);
    else
        progress.Update(Now(), value);
    ShowPrintProgress();
    m_window.progress->maximum(static_cast<float>(maximum));
    m_window.progress->value(static_cast<float>(value));
    m_window.progress->redraw();
}

void PrinterPanel::SetProgressLabel(const std::string& label)
{
    m_progressLabel = label;
    if (m_commandsWaiting > 0)
        return;
    m_window.progress->copy_label(label.c_str());
    m_window.progress->redraw();
}

std::string CommandsWaitingLabel(int count)
{
    return std::to_string(count) + (count == 1 ? " command waiting" : " commands waiting");
}

void PrinterPanel::SetCommandsWaiting(int count)
{
    m_commandsWaiting = count;
    const std::string label = count > 0 ? CommandsWaitingLabel(count) : m_progressLabel;
    m_window.progress->copy_label(label.c_str());
    m_window.progress->redraw();
}

void PrinterPanel::SetPrintTimes(const PrintTimes& times)
{
    if (!times.known)
        return;
    progress.SetModelLeft(Now(), times.left);
    ShowPrintProgress();
}

void PrinterPanel::SetPrintButton(const std::string& label, bool pressed, bool active)
{
    // Back to "Print", released and active: the print ended, done or not.
    if (label == "Print" && !pressed && active && progress.Running()) {
        progress.Finish(Now(), !m_printFailed);
        m_printFailed = false;
        ShowPrintProgress();
    }
    ShowButton(m_window.print, label, pressed, active);
}

void PrinterPanel::SetPauseButton(const std::string& label, bool pressed, bool active)
{
    ShowButton(m_window.pause, label, pressed, active);
}

void PrinterPanel::ShowPorts(const std::vector<std::string>& names, const std::vector<bool>& present)
{
    ShowPortList(m_window.simplePort, names, present);
    ShowPortList(m_window.printPort, names, present);
    ShowPortList(m_window.dialogPort, names, present);
}

void PrinterPanel::ShowPrintError(const std::string& message)
{
    m_printFailed = true;
    // It stays on the status line once the alert is closed.
    m_window.ShowStatus(message);
    m_window.Alert(message);
}

// Applies the limit even when no new lines have come, a case in which ShowPending returns before
// trimming.
void PrinterPanel::TrimLogs()
{
    const int keep = std::max(1, static_cast<int>(m_window.keepLines->value()));
    for (Fl_Multi_Browser* log : {m_window.communicationLog, m_window.errorLog, m_window.echoLog})
        while (log->size() > keep)
            log->remove(1);
}

// Copies the values into the queue, so its users need not read widgets. A control changed from
// code runs no callback, so this must then be called by hand.
void PrinterPanel::ReadControls()
{
    queue.SetSpeedMultiplier(m_window.speedMultiplier->value());
    queue.SetExtrusionMultiplier(m_window.extrusionMultiplier->value());
    queue.SetTemperatureEnabled(m_window.tempReadingEnabled->value() != 0);
}

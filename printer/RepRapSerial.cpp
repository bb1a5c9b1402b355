#include "printer/RepRapSerial.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "printer/PrinterTimers.h"
#include "printer/PrinterUI.h"
#include "printer/ProgressLabel.h"
#include "printer/WireLine.h"
#include "process/ProcessController.h"

void RepRapSerial::RepRapBufferedAsyncSerial::OnData(const char* bytes, size_t count)
{
    owner->ParseReceived(bytes, count);
}

RepRapSerial::RepRapSerial(ProcessController& settings, PrinterUI& ui, PrinterTimers& timers)
    : m_settings(settings),
      m_ui(ui),
      m_timers(timers),
      m_alive(std::make_shared<RepRapSerial*>(this)),
      m_channel(std::make_unique<RepRapBufferedAsyncSerial>(this))
{
}

RepRapSerial::~RepRapSerial()
{
    std::unique_ptr<RepRapBufferedAsyncSerial> channel;
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        channel = std::move(m_channel);
    }
    channel.reset();  // joins the I/O thread before anything else goes
    if (m_logFile)
        std::fclose(m_logFile);
}

// ---- Helpers of the print lock ------------------------------------------

RepRapSerial::Multipliers RepRapSerial::ReadMultipliers()
{
    return {m_ui.SpeedMultiplier(), m_ui.ExtrusionMultiplier()};
}

void RepRapSerial::Flush(Deferred& d)
{
    for (auto& log : d.logs)
        LogCommunication(log.first, log.second);
    if (d.releaseButtons)
        m_ui.SetConnectButtons(false);
    if (d.progress)
        m_ui.SetProgress(d.progressValue, d.progressMaximum);
    if (!d.label.empty())
        m_ui.SetProgressLabel(d.label);
    if (d.progress || !d.label.empty())
        FlushLog();  // at most once a second, so a crash loses little of the log file
    if (d.finished) {
        m_ui.SetProgressLabel("Print done");
        FlushLog();
        if (onPrintFinished)
            onPrintFinished();
    }
}

bool RepRapSerial::ChannelFailedLocked(Deferred& d)
{
    if (!m_channel)
        return true;  // being replaced
    if (!m_channel->HasError())
        return false;
    if (m_connected || m_connecting || m_printing) {
        SetConnectionState(false, false);
        m_printing = false;
        d.releaseButtons = true;
    }
    return true;
}

void RepRapSerial::WriteNumberedLocked(const std::string& text, int lineNumber, const Multipliers& m,
                                       Deferred& d)
{
    std::string wire = MakeNumberedLine(text, lineNumber, m.speed, m.extrusion);
    d.logs.emplace_back("SendData:" + wire, false);
    // LF only: firmware that ends a line at CR and at LF would answer CR LF twice.
    wire += '\n';
    m_channel->WriteString(wire);
}

void RepRapSerial::WriteRawLocked(const std::string& text)
{
    if (!m_channel)
        return;
    m_channel->WriteString(text + "\n");
    // Only what an open connection carries draws an answer.
    if ((m_connected || m_connecting) && m_channel->IsOpen())
        m_window.push_back(kCommandEntry);
}

void RepRapSerial::PopWindowLocked()
{
    if (m_window.empty())
        return;
    if (m_window.front() != kCommandEntry)
        --m_printLinesInWindow;
    m_window.pop_front();
}

void RepRapSerial::ClearWindowLocked()
{
    m_window.clear();
    m_printLinesInWindow = 0;
    m_staleLeft = 0;
    m_absorbOk = false;
}

void RepRapSerial::FillWindowLocked(const Multipliers& m, Deferred& d)
{
    if (ChannelFailedLocked(d) || !m_printing || !m_connected)
        return;
    const size_t window = static_cast<size_t>(std::max(1, receivingBufferSize.load()));
    const int total = static_cast<int>(m_printLines.size());
    while (m_window.size() < window && m_nextLine < total) {
        WriteNumberedLocked(m_printLines[m_nextLine], m_nextLine, m, d);
        m_window.push_back(m_nextLine);
        ++m_printLinesInWindow;
        ++m_stats.numberedLinesSent;
        m_stats.maxInFlight = std::max(m_stats.maxInFlight, m_printLinesInWindow);
        ++m_nextLine;
        m_linesSentEnd = std::max(m_linesSentEnd, m_nextLine);
        UpdateProgressLocked(d);
    }
    // Done only when the last line was sent and every line was answered.
    if (m_nextLine >= total && m_printLinesInWindow == 0)
        FinishLocked(m, d);
}

void RepRapSerial::FinishLocked(const Multipliers& m, Deferred& d)
{
    m_printing = false;
    m_printLines.clear();
    m_nextLine = 0;
    m_linesSentEnd = 0;
    ++m_stats.printsFinished;
    WriteNumberedLocked("M110", -1, m, d);
    m_window.push_back(kCommandEntry);
    d.finished = true;
}

void RepRapSerial::UpdateProgressLocked(Deferred& d)
{
    const uint64_t tick = SteadyMilliseconds();
    if (m_printStartTick == 0)
        m_printStartTick = tick;
    if (tick - m_lastProgressTick <= 1000)
        return;
    m_lastProgressTick = tick;
    const int total = static_cast<int>(m_printLines.size());
    const double elapsed = (tick - m_printStartTick) / 1000.0;
    const double remaining = RemainingSeconds(elapsed, m_nextLine, total);
    if (total > 0 && std::fabs(double(m_nextLine - m_progressValue) / total) > 0.001) {
        m_progressValue = m_nextLine;
        d.progress = true;
        d.progressValue = m_nextLine;
        d.progressMaximum = total;
    }
    const std::string label = ProgressLabel(remaining);
    if (label != m_progressLabel) {
        m_progressLabel = label;
        d.label = label;
    }
}

// ---- Connection -----------------------------------------------------------

void RepRapSerial::SetConnectionState(bool connecting, bool connected)
{
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_connecting = connecting;
        m_connected = connected;
    }
    m_stateChanged.notify_all();
}

void RepRapSerial::OpenConnection(const std::string& portName, int speed)
{
    if (m_connecting)
        return;
    SetConnectionState(true, false);
    LogCommunication("Connecting to port: " + portName + " at speed " + std::to_string(speed), false);

    std::unique_ptr<RepRapBufferedAsyncSerial> old;
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        old = std::move(m_channel);
        ClearWindowLocked();
    }
    old.reset();  // closes its port quietly and joins its thread
    m_receiveText.clear();
    RepRapBufferedAsyncSerial* channel;
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        m_channel = std::make_unique<RepRapBufferedAsyncSerial>(this);
        channel = m_channel.get();
    }
    try {
        channel->Open(portName, static_cast<unsigned>(speed));
    } catch (const std::exception& e) {
        LogCommunication(std::string("Exception: ") + e.what() + ":" + portName + "\n", true);
        m_ui.SetConnectButtons(false);
        SetConnectionState(false, false);
        return;
    }
    m_lastReceiveTick = SteadyMilliseconds();
    if (validateConnection) {
        const int attempt = ++m_connectAttempt;
        std::weak_ptr<RepRapSerial*> alive = m_alive;
        m_timers.Start(1.0, [alive, attempt] {
            if (auto self = alive.lock())
                (*self)->ConnectAttemptTick(attempt, 5);
        });
        SendRawLine("M105");
    } else {
        m_ui.SetConnectButtons(true);
        SetConnectionState(false, true);
    }
    StartTemperaturePoll(1.0);
}

void RepRapSerial::ConnectAttemptTick(int attempt, int ticksLeft)
{
    if (!m_connecting || attempt != m_connectAttempt)
        return;  // the attempt is over, or a newer one runs
    --ticksLeft;
    if (ticksLeft > 0) {
        SendRawLine("M105");
        std::weak_ptr<RepRapSerial*> alive = m_alive;
        m_timers.Start(1.0, [alive, attempt, ticksLeft] {
            if (auto self = alive.lock())
                (*self)->ConnectAttemptTick(attempt, ticksLeft);
        });
    } else {
        ConnectionTimedOut();
    }
}

void RepRapSerial::ConnectionTimedOut()
{
    LogCommunication("Connection attempt timed out", false);
    CloseConnection();
}

void RepRapSerial::CloseConnection(bool sendPowerOff)
{
    if (m_connected && sendPowerOff)
        SendRawLine("M81");
    SetConnectionState(false, false);
    std::unique_ptr<RepRapBufferedAsyncSerial> old;
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        old = std::move(m_channel);
        m_printing = false;
        m_nextLine = 0;
        m_linesSentEnd = 0;
        m_printLines.clear();
        ClearWindowLocked();
    }
    if (old) {
        try {
            old->Close();
        } catch (const std::exception& e) {
            LogCommunication(std::string("Exception: ") + e.what(), true);
        }
        old.reset();
    }
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        m_channel = std::make_unique<RepRapBufferedAsyncSerial>(this);
    }
    FlushLog();
    m_ui.SetConnectButtons(false);
}

bool RepRapSerial::WaitForConnectionEnd(int milliseconds)
{
    std::unique_lock<std::mutex> lock(m_stateLock);
    return m_stateChanged.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                   [this] { return !m_connecting; });
}

bool RepRapSerial::CheckChannel()
{
    Deferred d;
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        ChannelFailedLocked(d);
    }
    Flush(d);
    return m_connected;
}

void RepRapSerial::EndAttempt()
{
    if (!m_connecting)
        return;
    // The buttons first: whoever waits for the end of the attempt finds the
    // window already showing the connection.
    m_ui.SetConnectButtons(true);
    SetConnectionState(false, true);
}

void RepRapSerial::StartTemperaturePoll(double seconds)
{
    std::weak_ptr<RepRapSerial*> alive = m_alive;
    m_timers.Start(seconds, [alive] {
        if (auto self = alive.lock())
            (*self)->TemperaturePollTick();
    });
}

void RepRapSerial::TemperaturePollTick()
{
    if (!m_ui.TemperatureReadingEnabled())
        return;
    if (!IsPrinting())
        SendRawLine("M105");
    StartTemperaturePoll(m_ui.HasWindow() ? m_settings.TempUpdateSpeed : 10.0);
}

// ---- Sending ------------------------------------------------------------------

void RepRapSerial::SendRawLine(const std::string& text)
{
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        WriteRawLocked(text);
    }
    LogCommunication("Sending:" + text + "\n", false);
}

void RepRapSerial::SendNumberedLine(const std::string& text, int lineNumber)
{
    if (!m_connected)
        return;
    const Multipliers m = ReadMultipliers();
    Deferred d;
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        if (!ChannelFailedLocked(d)) {
            WriteNumberedLocked(text, lineNumber, m, d);
            m_window.push_back(kCommandEntry);
        }
    }
    Flush(d);
}

void RepRapSerial::SendDebugMask()
{
    SendRawLine("M111 S" + std::to_string(debugMask.load()));
}

// ---- Printing ----------------------------------------------------------------

void RepRapSerial::QueueLine(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_printLock);
    m_printLines.push_back(text);
}

void RepRapSerial::BeginPrint()
{
    const Multipliers m = ReadMultipliers();
    Deferred d;
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        m_nextLine = 0;
        m_linesSentEnd = 0;
        m_rewoundTo = -1;
        m_staleLeft = 0;
        m_printing = true;
        m_printStartTick = 0;  // every print takes its own start tick
        m_lastProgressTick = 0;
        m_progressValue = 0;
        m_progressLabel.clear();
        FillWindowLocked(m, d);
    }
    m_lastReceiveTick = SteadyMilliseconds();
    Flush(d);
    StartWatchdog();
}

void RepRapSerial::SendNextQueuedLine()
{
    const Multipliers m = ReadMultipliers();
    Deferred d;
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        FillWindowLocked(m, d);
    }
    Flush(d);
}

void RepRapSerial::ResetPrint()
{
    const Multipliers m = ReadMultipliers();
    Deferred d;
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        m_printing = false;
        m_nextLine = 0;
        m_linesSentEnd = 0;
        // Answers still owed from before belong to nothing of the new print.
        ClearWindowLocked();
        if (m_connected && !ChannelFailedLocked(d)) {
            WriteNumberedLocked("M110", -1, m, d);
            m_window.push_back(kCommandEntry);
        }
        m_printLines.clear();
    }
    Flush(d);
}

void RepRapSerial::PausePrinting()
{
    std::lock_guard<std::mutex> lock(m_printLock);
    m_printing = false;
}

void RepRapSerial::ContinuePrinting()
{
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        m_printing = true;
    }
    m_lastReceiveTick = SteadyMilliseconds();
    SendNextQueuedLine();
    StartWatchdog();
}

bool RepRapSerial::IsPrinting() const
{
    std::lock_guard<std::mutex> lock(m_printLock);
    return m_printing;
}

int RepRapSerial::NextLine() const
{
    std::lock_guard<std::mutex> lock(m_printLock);
    return m_nextLine;
}

int RepRapSerial::QueuedLines() const
{
    std::lock_guard<std::mutex> lock(m_printLock);
    return static_cast<int>(m_printLines.size());
}

RepRapSerial::Statistics RepRapSerial::Stats() const
{
    std::lock_guard<std::mutex> lock(m_printLock);
    return m_stats;
}

void RepRapSerial::StartWatchdog()
{
    uint64_t generation;
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        generation = ++m_watchdogGeneration;
    }
    const double period = std::min(1.0, silenceKickMs / 4000.0);
    std::weak_ptr<RepRapSerial*> alive = m_alive;
    m_timers.Start(period, [alive, generation] {
        if (auto self = alive.lock())
            (*self)->WatchdogTick(generation);
    });
}

void RepRapSerial::WatchdogTick(uint64_t generation)
{
    const Multipliers m = ReadMultipliers();
    Deferred d;
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        if (generation != m_watchdogGeneration)
            return;  // a newer chain runs
        if (ChannelFailedLocked(d) || !m_printing) {
            // Over: nothing to watch.
        } else {
            const uint64_t now = SteadyMilliseconds();
            if (!m_window.empty() && now - m_lastReceiveTick >= static_cast<uint64_t>(silenceKickMs.load())) {
                // Answers were lost (a dropped "ok", or a resend request with
                // no "ok" after it): whatever was owed will not come. Count the
                // window afresh and ask for an answer.
                ++m_stats.silenceKicks;
                ClearWindowLocked();
                m_channel->WriteString("M105\n");
                m_window.push_back(kCommandEntry);
                d.logs.emplace_back("Sending:M105\n", false);
                m_lastReceiveTick = now;
                FillWindowLocked(m, d);
            }
        }
    }
    Flush(d);
    if (IsPrinting()) {
        std::weak_ptr<RepRapSerial*> alive = m_alive;
        m_timers.Start(std::min(1.0, silenceKickMs / 4000.0), [alive, generation] {
            if (auto self = alive.lock())
                (*self)->WatchdogTick(generation);
        });
    }
}

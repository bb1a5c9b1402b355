/*
 * Runs a printer over a serial channel: it opens and closes the connection, sends manual commands
 * and numbered print lines, and follows progress, failure and silence. The sending and printing
 * methods change the job, the window and the manual queue under m_printLock, gather log and UI
 * work in a Deferred, and let Flush carry it out once the lock is released. PumpLocked picks what
 * goes onto the wire next, while m_window accounts for what the firmware still has to answer.
 * Connecting, temperature polling and the silence watchdog are chains of one-shot timers.
 */
#include "printer/RepRapSerial.h"

#include <algorithm>
#include <cmath>

#include "common/Alerts.h"
#include "printer/PrinterTimers.h"
#include "printer/PrinterUI.h"
#include "printer/ProgressLabel.h"
#include "printer/WireLine.h"

// m_alive points to this object, and timer callbacks keep a weak reference to it, so a tick that
// comes after destruction does nothing. The settings are in place before the first channel is
// made.
RepRapSerial::RepRapSerial(const PrinterSettings& settings, PrinterUI& ui, PrinterTimers& timers,
                           SerialChannelFactory factory)
    : m_ui(ui), m_timers(timers), m_factory(std::move(factory)), m_alive(std::make_shared<RepRapSerial*>(this))
{
    if (!m_factory)
        m_factory = [](SerialReceiver receiver) -> std::unique_ptr<SerialChannel> {
            return std::make_unique<RepRapBufferedAsyncSerial>(std::move(receiver));
        };
    SetSettings(settings);
    m_channel = MakeChannel();
}

RepRapSerial::~RepRapSerial()
{
    std::unique_ptr<SerialChannel> channel;
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        // Taken out under the lock but destroyed outside it: joining with m_printLock held would
        // deadlock if the I/O thread were waiting for that lock. The log file is closed after the
        // join, when that thread can no longer be using it.
        channel = std::move(m_channel);
    }
    channel.reset();  // joins the I/O thread before anything else goes
    if (m_logFile)
        std::fclose(m_logFile);
}

std::unique_ptr<SerialChannel> RepRapSerial::MakeChannel()
{
    // The callback captures this, so the channel must be gone before this object is.
    return m_factory([this](const char* bytes, size_t count) { ParseReceived(bytes, count); });
}

void RepRapSerial::SetSettings(const PrinterSettings& settings)
{
    {
        std::lock_guard<std::mutex> lock(m_settingsLock);
        m_settings = settings;
    }
    // Copied to fields of their own so that PumpLocked reads the limits without m_settingsLock; a
    // changed limit applies from the next pump, even in the middle of a print.
    validateConnection = settings.ValidateConnection;
    receivingBufferSize = settings.ReceivingBufferSize;
    receivingBufferBytes = settings.ReceivingBufferBytes;
}

PrinterSettings RepRapSerial::Settings() const
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    return m_settings;
}

// ---- Helpers of the print lock ------------------------------------------

RepRapSerial::Multipliers RepRapSerial::ReadMultipliers()
{
    return {m_ui.SpeedMultiplier(), m_ui.ExtrusionMultiplier()};
}

// Must be called without m_printLock, because ManualWaiting takes it again and it is not
// recursive. Logs go first, so the lines sent stand in the log ahead of the failure they led to.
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
    if (d.times)
        m_ui.SetPrintTimes(d.printTimes);
    if (d.progress || !d.label.empty())
        FlushLog();  // at most once a second, so a crash loses little of the log file
    if (d.manualWaiting)
        m_ui.SetCommandsWaiting(ManualWaiting());
    if (!d.failure.empty()) {
        LogCommunication(d.failure, true);
        m_ui.ShowPrintError(d.failure);
        FlushLog();
        NotifyPrintFinished();  // the buttons go back as after a finished print
    }
    if (d.finished) {
        m_ui.SetProgressLabel("Print done");
        FlushLog();
        NotifyPrintFinished();
    }
    if (d.printEnded)
        NotifyPrintFinished();
}

// NotifyPrintFinished holds the same lock while the handler runs, so once this returns the old
// handler is no longer running. The handler must not call this itself, or it would deadlock.
void RepRapSerial::SetPrintFinishedHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> hold(m_finishedLock);
    m_onPrintFinished = std::move(handler);
}

void RepRapSerial::NotifyPrintFinished()
{
    std::lock_guard<std::mutex> hold(m_finishedLock);
    if (m_onPrintFinished)
        m_onPrintFinished();
}

// Returns true when nothing can be written. The first call to see an error also clears the
// connection flags, so later calls still return true but leave the Deferred alone. Callers that go
// on to write depend on it for the null check of m_channel too.
bool RepRapSerial::ChannelFailedLocked(Deferred& d)
{
    if (!m_channel)
        return true;  // being replaced
    if (!m_channel->HasError())
        return false;
    if (m_connected || m_connecting || m_printing) {
        SetConnectionState(false, false);
        // A print under way or paused ends with the connection: its controls
        // go back to where they were before it.
        if (m_printing || m_job.Lines() > 0)
            d.printEnded = true;
        m_printing = false;
        // The job stays until the connection is closed: the journal asks
        // what was acknowledged last.
        d.releaseButtons = true;
    }
    return true;
}

// Does not tell m_window about the line, so the caller has to record its bytes, as a print line or
// as a command. The multipliers are an argument because they are read from the UI before
// m_printLock is taken.
void RepRapSerial::WriteNumberedLocked(const std::string& text, int lineNumber, const Multipliers& m,
                                       Deferred& d)
{
    std::string wire = MakeNumberedLine(text, lineNumber, m.speed, m.extrusion);
    d.logs.emplace_back("SendData:" + wire, false);
    wire += m_lineEnd;
    m_channel->WriteString(wire);
}

void RepRapSerial::WriteRawLocked(const std::string& text)
{
    if (!m_channel)
        return;
    m_channel->WriteString(text + "\n");
    // Only what an open connection carries draws an answer.
    if ((m_connected || m_connecting) && m_channel->IsOpen())
        m_window.SentCommand(text.size() + 1);
}

// Recorded as 5 bytes: the four characters of M105 and the line end. The tick stored here gives
// the probe its own waiting time in WatchdogTick.
void RepRapSerial::SendProbeLocked(Deferred& d)
{
    ++m_stats.probes;
    m_channel->WriteString("M105\n");
    m_window.SentProbe(5);
    m_lastProbeTick = m_timers.NowMs();
    d.logs.emplace_back("Sending:M105\n", false);
}

void RepRapSerial::ResetStreamLocked()
{
    m_window.Clear();
    m_probesUnanswered = 0;
}

void RepRapSerial::ResetCountersLocked()
{
    m_window.StartPrint(m_job.Sendable());
    m_probesUnanswered = 0;
}

void RepRapSerial::FillWindowLocked(const Multipliers& m, Deferred& d) { PumpLocked(m, d); }

// Sends what the window has room for, in a fixed order: a wanted probe, manual commands, then
// print lines. It does not wait for room; it returns, and a later call goes on from the same
// state.
void RepRapSerial::PumpLocked(const Multipliers& m, Deferred& d)
{
    if (ChannelFailedLocked(d) || !m_connected)
        return;
    if (m_printing && m_window.Finished()) {
        FinishLocked(m, d);
        return;
    }
    // A firmware that does not check line numbers gets one line at a time, whatever the setting.
    // The lower bound of 1 keeps a zero setting from blocking the stream, and a byte limit of -1
    // from turning into a huge size_t.
    const int maxLines = m_window.ChecksNumbers() ? std::max(1, receivingBufferSize.load()) : 1;
    const size_t maxBytes = static_cast<size_t>(std::max(1, receivingBufferBytes.load()));
    // A probe is small and tells what became of everything before it: it
    // goes past the line limit, never past the byte budget.
    if (m_printing && m_window.WantsProbe() &&
        (m_window.Empty() || m_window.BytesInFlight() + 5 <= maxBytes))
        SendProbeLocked(d);
    // A command that does not fit stays at the front, which keeps the commands in order. text
    // refers to that front element, so pop_front has to come after its last use.
    while (!m_manual.empty()) {
        const std::string& text = m_manual.front();
        if (!m_window.HasRoom(text.size() + 1, maxLines, maxBytes))
            break;
        d.logs.emplace_back("Sending:" + text + "\n", false);
        WriteRawLocked(text);
        ++m_stats.manualSent;
        m_manual.pop_front();
        d.manualWaiting = true;
    }
    if (!m_printing)
        return;
    // Print lines wait while a manual command is queued. Otherwise short print lines could keep
    // filling the window ahead of a longer command that found no room.
    while (m_window.MaySendPrintLine() && m_manual.empty()) {
        const int number = m_window.NextLine();
        const std::string* held = m_job.Text(number);
        if (!held) {
            FailLocked("The printer asked for line " + std::to_string(number) + ", which is too far back to send again",
                       false, d);
            return;
        }
        const std::string& text = *held;
        // Measured with the same multipliers that WriteNumberedLocked gets, so the size checked
        // and recorded is the size written.
        const size_t bytes = MakeNumberedLine(text, number, m.speed, m.extrusion).size() + m_lineEnd.size();
        if (!m_window.HasRoom(bytes, maxLines, maxBytes))
            break;
        WriteNumberedLocked(text, number, m, d);
        m_window.SentPrintLine(bytes);
        ++m_stats.numberedLinesSent;
        m_stats.maxInFlight = std::max(m_stats.maxInFlight, m_window.PrintLinesInFlight());
        m_stats.maxBytesInFlight = std::max(m_stats.maxBytesInFlight, m_window.BytesInFlight());
        UpdateProgressLocked(d);
    }
    m_job.Forget(m_window.Expected());
    // Done only when the firmware has taken the last line in sequence and
    // nothing it could still ask for is owed.
    if (m_window.Finished())
        FinishLocked(m, d);
}

void RepRapSerial::FinishLocked(const Multipliers& m, Deferred& d)
{
    m_printing = false;
    m_job.Clear();
    ResetStreamLocked();
    ++m_stats.printsFinished;
    WriteNumberedLocked("M110", -1, m, d);
    m_window.SentCommand(14);
    d.finished = true;
}

// Leaves the job and the window as they are, so the last acknowledged line can still be looked up.
// Flush shows the message now; m_failure keeps it for PrintFailure until the next BeginPrint.
void RepRapSerial::FailLocked(const std::string& message, bool silent, Deferred& d)
{
    m_printing = false;
    m_failure = message;
    ++m_stats.printsFailed;
    m_stats.silentFailure = silent;
    d.failure = message;
}

void RepRapSerial::UpdateProgressLocked(Deferred& d)
{
    const uint64_t tick = m_timers.NowMs();
    // 0 marks a print that has sent no line yet, so the clock starts with the first line sent.
    if (m_printStartTick == 0)
        m_printStartTick = tick;
    if (tick - m_lastProgressTick <= 1000)
        return;
    m_lastProgressTick = tick;
    // Progress counts the lines of the file, sent or not.
    const int total = m_job.Lines();
    const int done = m_job.ProgramLine(m_window.NextLine());
    const double elapsed = (tick - m_printStartTick) / 1000.0;
    double remaining = RemainingSeconds(elapsed, done, total);
    // Line times, when set, replace the estimate from the sending rate with one based on
    // acknowledged lines.
    if (!m_lineTimes.empty()) {
        d.times = true;
        d.printTimes = PrintTimesLocked(tick);
        remaining = d.printTimes.left;
    }
    // Steps of 0.1 percent or less are held back, and m_progressValue stays put so that they add
    // up. With 5000 lines and 100 shown last, 105 gives 0.001 and is skipped, while 106 gives
    // 0.0012 and is shown.
    if (total > 0 && std::fabs(double(done - m_progressValue) / total) > 0.001) {
        m_progressValue = done;
        d.progress = true;
        d.progressValue = done;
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
        // Changed under m_stateLock so that WaitForConnectionEnd cannot check the old value and
        // then sleep through the notification. ChannelFailedLocked gets here with m_printLock
        // held, so m_printLock must not be taken while holding m_stateLock.
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_connecting = connecting;
        m_connected = connected;
    }
    m_stateChanged.notify_all();
}

// Puts a fresh channel in place and opens the port. With validation the attempt then stays open
// until the printer answers or the ticks run out; without it the connection counts as made at
// once. m_connecting is set first, which turns away a second call during an attempt.
void RepRapSerial::OpenConnection(const std::string& portName, int speed)
{
    if (m_connecting)
        return;
    SetConnectionState(true, false);
    LogCommunication("Connecting to port: " + portName + " at speed " + std::to_string(speed), false);

    std::unique_ptr<SerialChannel> old;
    {
        // Until the new channel is stored m_channel is null, which ChannelFailedLocked reports as
        // failed and WriteRawLocked skips.
        std::lock_guard<std::mutex> lock(m_printLock);
        old = std::move(m_channel);
        m_window.Clear();
        m_window.SetChecksNumbers(true);
        m_manual.clear();
        m_firmwareName.clear();
        m_firmwareIdentified = false;
        m_teacupStyle = false;
        m_lineEnd = "\n";
    }
    m_connectedAt = 0;
    old.reset();  // closes its port quietly and joins its thread
    // Cleared once the old channel's thread is gone, so none of its receiver calls can run at the
    // same time.
    m_receiveText.clear();
    SerialChannel* channel;
    {
        std::unique_ptr<SerialChannel> fresh = MakeChannel();
        std::lock_guard<std::mutex> lock(m_printLock);
        m_channel = std::move(fresh);
        // Open is called through this pointer outside the lock, so a slow port does not hold up
        // threads that need m_printLock.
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
    m_lastReceiveTick = m_timers.NowMs();
    if (validateConnection) {
        // The number ties the timer chain to this attempt; a chain left from an earlier one ends
        // at its next tick. Starting at 5 gives five M105 about a second apart, counting the one
        // sent below, and a timeout at the fifth tick.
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
        Connected();
    }
    StartTemperaturePoll(1.0);
}

void RepRapSerial::Connected()
{
    // 0 stands for no connection time, as set in OpenConnection, so a clock reading of 0 is stored
    // as 1.
    m_connectedAt = std::max<uint64_t>(1, m_timers.NowMs());
    // Its name tells how many lines the firmware may be sent ahead.
    SendRawLine("M115");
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
    // Straight onto the wire: the manual queue is cleared below, and a
    // power-off left in it would never go out.
    if (m_connected && sendPowerOff)
        SendImmediately("M81");
    SetConnectionState(false, false);
    std::unique_ptr<SerialChannel> old;
    bool hadPrint;
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        old = std::move(m_channel);
        // Read before the job is cleared. A paused print has m_printing false but still has lines
        // in the job, so both are looked at.
        hadPrint = m_printing || m_job.Lines() > 0;
        m_printing = false;
        m_job.Clear();
        m_manual.clear();
        ResetStreamLocked();
    }
    if (old) {
        // A Close that throws is logged and the channel destroyed all the same, so the steps below
        // still run and the connect buttons are released.
        try {
            old->Close();
        } catch (const std::exception& e) {
            LogCommunication(std::string("Exception: ") + e.what(), true);
        }
        old.reset();
    }
    {
        std::unique_ptr<SerialChannel> fresh = MakeChannel();
        std::lock_guard<std::mutex> lock(m_printLock);
        m_channel = std::move(fresh);
    }
    FlushLog();
    m_ui.SetConnectButtons(false);
    if (hadPrint)
        NotifyPrintFinished();  // the print controls go back as after a print
}

// True means that no attempt is running, whether it succeeded, failed or was never started; false
// means the time ran out first. How the attempt ended has to be asked separately.
bool RepRapSerial::WaitForConnectionEnd(int milliseconds)
{
    std::unique_lock<std::mutex> lock(m_stateLock);
    return m_stateChanged.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                   [this] { return !m_connecting; });
}

// Notices a lost port without waiting for the next send, and brings the buttons and print controls
// up to date through Flush.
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

bool RepRapSerial::FirmwareIdentified() const
{
    std::lock_guard<std::mutex> lock(m_printLock);
    return m_firmwareIdentified;
}

std::string RepRapSerial::FirmwareName() const
{
    std::lock_guard<std::mutex> lock(m_printLock);
    return m_firmwareName;
}

void RepRapSerial::EndAttempt()
{
    if (!m_connecting)
        return;
    // The buttons first: whoever waits for the end of the attempt finds the
    // window already showing the connection.
    m_ui.SetConnectButtons(true);
    SetConnectionState(false, true);
    Connected();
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
    // A busy firmware holds its answers: polls do not pile up behind them.
    if (!IsPrinting() && ManualWaiting() == 0)
        SendRawLine("M105");
    // Started again even when this poll was skipped, so polling resumes by itself after a print.
    StartTemperaturePoll(m_ui.HasWindow() ? Settings().TempUpdateSpeed : 10.0);
}

// ---- Sending ------------------------------------------------------------------

bool RepRapSerial::SendRawLine(const std::string& text)
{
    const Multipliers m = ReadMultipliers();
    Deferred d;
    bool queued = true;
    bool direct = false;
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        // Until the connection is made a command goes straight to the port, which is how the M105
        // of an attempt gets out. Afterwards it is queued and pumped at once, so it leaves right
        // away if there is room. A true result means accepted, not sent or answered; false means
        // the queue was full.
        if (!m_connected) {
            direct = true;  // nothing answers it: it waits in the port
            WriteRawLocked(text);
        } else if (static_cast<int>(m_manual.size()) >= kMaxManualWaiting) {
            queued = false;
            ++m_stats.manualRefused;
        } else {
            m_manual.push_back(text);
            d.manualWaiting = true;
            PumpLocked(m, d);
        }
    }
    if (direct)
        LogCommunication("Sending:" + text + "\n", false);
    if (!queued) {
        const std::string message = "Not sent: " + std::to_string(kMaxManualWaiting) +
                                    " commands are waiting for the printer already: " + text;
        LogCommunication(message, true);
        ShowAlert(message);
    }
    Flush(d);
    return queued;
}

int RepRapSerial::ManualWaiting() const
{
    std::lock_guard<std::mutex> lock(m_printLock);
    return static_cast<int>(m_manual.size());
}

// Skips the manual queue and the room check, so it can overtake waiting commands. WriteRawLocked
// still counts it as in flight on an open connection.
void RepRapSerial::SendImmediately(const std::string& text)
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
        // Has to come first, since WriteNumberedLocked uses m_channel without a null check.
        if (!ChannelFailedLocked(d)) {
            WriteNumberedLocked(text, lineNumber, m, d);
            m_window.SentCommand(MakeNumberedLine(text, lineNumber, m.speed, m.extrusion).size() + m_lineEnd.size());
        }
    }
    Flush(d);
}

void RepRapSerial::SendDebugMask()
{
    SendImmediately("M111 S" + std::to_string(debugMask.load()));
}

// ---- Printing ----------------------------------------------------------------

void RepRapSerial::QueueLine(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_printLock);
    m_job.Add(text);
}

void RepRapSerial::BeginPrint(std::unique_ptr<PrintSource> source)
{
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        m_job.Stream(std::move(source));
    }
    // Called after the block above has released m_printLock, which BeginPrint takes again.
    BeginPrint();
}

void RepRapSerial::BeginPrint()
{
    const Multipliers m = ReadMultipliers();
    Deferred d;
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        // ResetCountersLocked takes the number of sendable lines from the job, so the lines must
        // be queued, or the source set, before the print begins.
        m_job.Seal();
        // The window keeps what is still owed from before (the M110 that ended
        // the last print): its answer belongs to no line of this one.
        ResetCountersLocked();
        m_failure.clear();
        m_printing = true;
        m_printStartTick = 0;  // every print takes its own start tick
        m_lastProgressTick = 0;
        m_progressValue = 0;
        m_progressLabel.clear();
        FillWindowLocked(m, d);
    }
    // Silence is counted from here; a receive time from long before the print could make the first
    // watchdog tick send a probe.
    m_lastReceiveTick = m_timers.NowMs();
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

// ResetPrint clears these times, so they have to be set after it.
void RepRapSerial::SetLineTimes(std::vector<double> lineEnd)
{
    std::lock_guard<std::mutex> lock(m_printLock);
    m_lineTimes = std::move(lineEnd);
}

PrintTimes RepRapSerial::PrintTimesNow() const
{
    std::lock_guard<std::mutex> lock(m_printLock);
    return PrintTimesLocked(m_timers.NowMs());
}

PrintTimes RepRapSerial::PrintTimesLocked(uint64_t tick) const
{
    if (m_printStartTick == 0 || m_lineTimes.empty())
        return {};
    // Every queued line before the first one not yet answered is done: the
    // answered ones and the empty ones between them, which are never sent.
    const int next = std::max(0, m_window.Expected());
    const size_t done = static_cast<size_t>(m_job.ProgramLine(next));
    return EstimatePrintTimes(m_lineTimes, done, (tick - m_printStartTick) / 1000.0);
}

void RepRapSerial::ResetPrint()
{
    const Multipliers m = ReadMultipliers();
    Deferred d;
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        m_printing = false;
        // Answers still owed from before belong to nothing of the new print.
        ResetStreamLocked();
        // ChannelFailedLocked runs before the job is cleared, because it looks at the job to tell
        // whether a print ended with the connection. The M110 is recorded after the reset, as in
        // FinishLocked.
        if (m_connected && !ChannelFailedLocked(d)) {
            WriteNumberedLocked("M110", -1, m, d);
            m_window.SentCommand(14);
        }
        m_job.Clear();
        m_lineTimes.clear();
    }
    Flush(d);
}

// Holds back new print lines but keeps the job and the window, so lines in flight can still be
// answered and ContinuePrinting goes on from the same place. The watchdog chain ends at its next
// tick.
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
        // The pause must not count as silence, so the probe count and the receive time both start
        // over.
        m_probesUnanswered = 0;
    }
    m_lastReceiveTick = m_timers.NowMs();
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
    return m_window.NextLine();
}

RepRapSerial::Progress RepRapSerial::PrintProgress() const
{
    std::lock_guard<std::mutex> lock(m_printLock);
    Progress p;
    // The first three figures count lines that go onto the wire; the file figures also count the
    // empty lines, which are not sent.
    p.total = m_window.Total();
    p.acknowledged = m_window.Expected();
    p.sent = m_window.SentEnd();
    p.fileLines = m_job.Lines();
    p.fileLine = m_job.ProgramLine(m_window.NextLine());
    return p;
}

int RepRapSerial::QueuedLines() const
{
    std::lock_guard<std::mutex> lock(m_printLock);
    return m_job.Lines();
}

int RepRapSerial::LastAcknowledgedQueuedLine() const
{
    std::lock_guard<std::mutex> lock(m_printLock);
    const int last = m_window.Expected() - 1;
    if (last < 0 || last >= m_job.Sendable())
        return -1;
    return m_job.ProgramLine(last);
}

std::string RepRapSerial::PrintFailure() const
{
    std::lock_guard<std::mutex> lock(m_printLock);
    return m_failure;
}

RepRapSerial::Statistics RepRapSerial::Stats() const
{
    std::lock_guard<std::mutex> lock(m_printLock);
    // The window's own counters are added to a copy, so repeated calls do not count them twice.
    Statistics s = m_stats;
    const FlowWindow::Counters& c = m_window.Count();
    s.resendRequests += c.requests;
    s.rewinds += c.rewinds;
    s.staleRequests += c.stale;
    s.invalidRequests += c.distrusted;
    s.lostLines += c.lostLines;
    s.doubtfulOks += c.doubtfulOks;
    s.strayOks += c.strayOks;
    return s;
}

// ---- Silence --------------------------------------------------------------

void RepRapSerial::StartWatchdog()
{
    uint64_t generation;
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        // Ends an older chain at its next tick, so a quick pause and continue does not leave two
        // running.
        generation = ++m_watchdogGeneration;
    }
    // A quarter of the silence limit in seconds, but at most half a second: 1000 ms gives 0.25,
    // while 4000 ms gives 1.0 and is cut to 0.5.
    const double period = std::min(0.5, silenceProbeMs / 4000.0);
    std::weak_ptr<RepRapSerial*> alive = m_alive;
    m_timers.Start(period, [alive, generation] {
        if (auto self = alive.lock())
            (*self)->WatchdogTick(generation);
    });
}

void RepRapSerial::WatchdogTick(uint64_t generation)
{
    Deferred d;
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        if (generation != m_watchdogGeneration)
            return;  // a newer chain runs
        const uint64_t now = m_timers.NowMs();
        // Counting from the later of the two gives a probe the full limit to be answered. At 4000
        // ms with no answer at all, probes go out after about 4, 8 and 12 seconds and the print
        // fails at about 16.
        const uint64_t quietSince = std::max<uint64_t>(m_lastReceiveTick, m_lastProbeTick);
        // With an empty window no answer is owed, so silence then means nothing.
        if (!ChannelFailedLocked(d) && m_printing && !m_window.Empty() &&
            now - quietSince >= static_cast<uint64_t>(silenceProbeMs.load())) {
            if (m_probesUnanswered >= 3) {
                FailLocked("The printer stopped answering at line " + std::to_string(m_window.Expected() - 1), true,
                           d);
            } else {
                // Only a probe: what it settles is sent again (or not) once its answer comes.
                ++m_probesUnanswered;
                m_window.OnSilence();
                SendProbeLocked(d);
            }
        }
    }
    Flush(d);
    // The chain goes on while the print runs; after a pause, ContinuePrinting starts a new one.
    if (IsPrinting()) {
        std::weak_ptr<RepRapSerial*> alive = m_alive;
        m_timers.Start(std::min(0.5, silenceProbeMs / 4000.0), [alive, generation] {
            if (auto self = alive.lock())
                (*self)->WatchdogTick(generation);
        });
    }
}

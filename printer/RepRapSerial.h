#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "printer/AsyncSerial.h"
#include "printer/FlowWindow.h"
#include "printer/PrintJobLines.h"
#include "printer/PrintTimeLeft.h"
#include "printer/PrinterSettings.h"
#include "printer/ReplyKind.h"
#include "printer/SerialChannel.h"

class PrinterUI;
class PrinterTimers;

// The printer connection: opens a channel to the firmware, optionally waits for
// it to answer, asks its name, streams numbered and checksummed print lines
// under "ok" flow control within what the firmware can buffer, honours resend
// requests, probes a silent firmware, queues manual commands under the same
// window (sent bare, between print lines), parses every reply line, polls the
// temperature and logs everything it sends and receives. The flow rules are
// FlowWindow's (docs/flow.md).
//
// Two threads use it: the caller's (main thread or head-less loop, which also
// runs the timers) and the channel's I/O thread, which parses replies and sends
// the next print lines. The print state is guarded by one mutex; widgets are
// reached only through PrinterUI, which never blocks, and never while that
// mutex is held.
class RepRapSerial {
public:
    // Without a factory every connection attempt opens a real serial port.
    RepRapSerial(const PrinterSettings& settings, PrinterUI& ui, PrinterTimers& timers,
                 SerialChannelFactory factory = {});
    ~RepRapSerial();
    RepRapSerial(const RepRapSerial&) = delete;
    RepRapSerial& operator=(const RepRapSerial&) = delete;

    // The channel of a real serial port, handing received bytes to a receiver.
    class RepRapBufferedAsyncSerial : public BufferedAsyncSerial {
    public:
        explicit RepRapBufferedAsyncSerial(SerialReceiver receiver) : m_receiver(std::move(receiver)) {}
        ~RepRapBufferedAsyncSerial() override { CloseQuietly(); }

    protected:
        void OnData(const char* bytes, size_t count) override { m_receiver(bytes, count); }

    private:
        SerialReceiver m_receiver;
    };

    // ---- Settings ----
    // Any thread. Also sets the live copies below from the settings.
    void SetSettings(const PrinterSettings& settings);
    PrinterSettings Settings() const;

    // ---- Connection ----
    void OpenConnection(const std::string& portName, int speed);  // returns at once
    // Sends "M81" first when connected and sendPowerOff is set.
    void CloseConnection(bool sendPowerOff = true);
    // Blocks until no attempt is under way or the time passed; true when none is.
    bool WaitForConnectionEnd(int milliseconds);
    // Sees a failed channel now rather than at the next send: a channel error
    // ends the connection. Returns whether a printer is connected.
    bool CheckChannel();
    bool IsConnected() const { return m_connected; }
    bool IsConnecting() const { return m_connecting; }
    // The firmware named itself in its answer to "M115" (sent on connecting).
    bool FirmwareIdentified() const;
    std::string FirmwareName() const;
    // When the connection came up, on the timers' clock; 0 before.
    uint64_t ConnectedAtMs() const { return m_connectedAt; }
    // Pressing the temperature "Enable" button starts one more poll chain.
    void StartTemperaturePoll(double seconds = 1.0);

    // ---- Sending ----
    // A manual command (jog, home, heat, typed GCode, a custom button): queued
    // and sent bare within the line window and byte budget, between print
    // lines while a print runs. Without a connection it goes straight to the
    // port, as nothing answers it. False, with a message in the log, when
    // more than kMaxManualWaiting wait already.
    bool SendRawLine(const std::string& text);
    static constexpr int kMaxManualWaiting = 200;
    // Manual commands queued and not yet on the wire.
    int ManualWaiting() const;
    // Straight onto the wire, past the queue and the window ("M112": the
    // firmware must hear it even when it takes nothing else).
    void SendImmediately(const std::string& text);
    void SendNumberedLine(const std::string& text, int lineNumber);
    void SendDebugMask();

    // ---- Printing ----
    // Lines of the program in file order. Lines that are empty once their
    // comment is cut are counted for progress but never sent.
    void QueueLine(const std::string& text);
    void BeginPrint();
    // A print read from the source as it goes, instead of queued lines.
    void BeginPrint(std::unique_ptr<PrintSource> source);
    // Sends print lines while the firmware has room, or finishes the print
    // once every line has been acknowledged.
    void SendNextQueuedLine();
    // Stops streaming, back to line 0, "M110" numbered -1 and no print lines.
    void ResetPrint();
    void PausePrinting();
    void ContinuePrinting();
    bool IsPrinting() const;
    // The line number (as on the wire) of the next print line to send.
    int NextLine() const;
    int QueuedLines() const;
    // The model's seconds at the end of each queued line (after QueueLine,
    // before BeginPrint); the time left then comes from it. Empty: from the
    // line rate.
    void SetLineTimes(std::vector<double> lineEnd);
    // Elapsed and left of the print under way (not known without line times
    // or before the print began).
    PrintTimes PrintTimesNow() const;
    // The queued line (an index of the lines QueueLine took) of the last
    // line the firmware has taken in sequence in this print; -1 before the first.
    int LastAcknowledgedQueuedLine() const;
    // How far the print is, all in one place: lines of the job (numbered
    // lines on the wire), how many of them the firmware has taken in
    // sequence, how many went out; fileLine is the line of the file the
    // next one to send comes from, fileLines the file's line count.
    struct Progress {
        int total = 0;
        int acknowledged = 0;
        int sent = 0;
        int fileLine = 0;
        int fileLines = 0;
    };
    Progress PrintProgress() const;
    // Why the last print stopped on its own ("The printer stopped answering at
    // line N", "The printer rejected line N 10 times"); empty when it did not.
    std::string PrintFailure() const;

    // ---- Receiving and logs ----
    void ParseReceived(const char* bytes, size_t count);
    void LogCommunication(const std::string& text, bool isError);
    void LogEcho(const std::string& text);
    void FlushLog();

    // Live copies of settings, read by the I/O thread; the constructor and
    // SetSettings set them.
    std::atomic<bool> validateConnection{false};
    std::atomic<int> receivingBufferSize{0};
    std::atomic<int> receivingBufferBytes{0};
    std::atomic<uint16_t> debugMask{7};
    // With answers owed and nothing received for this long, a probe goes out.
    std::atomic<int> silenceProbeMs{2000};
    std::string logFilePath = "./Corvane.log";
    // Called on the I/O thread after "Print done" or a print stopped by a
    // failure: the controller resets its buttons. Any thread may set or clear
    // it; clearing waits for a call under way, so whoever installed the
    // handler may go away as soon as it has cleared it.
    void SetPrintFinishedHandler(std::function<void()> handler);

    struct Statistics {
        long numberedLinesSent = 0;  // print lines put on the wire, repeats included
        long resendRequests = 0;     // valid "Resend:"/"rs" lines received
        long rewinds = 0;            // requests that rewound the stream
        long staleRequests = 0;      // requests answering lines sent before a rewind
        long invalidRequests = 0;    // distrusted: not a number, never sent, or contradicted
        long probes = 0;             // "M105" sent to learn what was lost
        long lostLines = 0;          // print lines a probe settled without an answer
        long doubtfulOks = 0;        // "ok" after a reply that decoded as nothing known
        long strayOks = 0;           // "ok" with nothing owed
        long manualSent = 0;         // manual commands put on the wire
        long manualRefused = 0;      // refused: the queue was full
        long printsFinished = 0;
        long printsFailed = 0;
        bool silentFailure = false;  // the last failure: the printer stopped answering
        int maxInFlight = 0;         // most print lines ever unacknowledged at once
        size_t maxBytesInFlight = 0;
    };
    Statistics Stats() const;

private:
    // Widget updates and log lines gathered under the print lock, done after it.
    struct Deferred {
        std::vector<std::pair<std::string, bool>> logs;
        bool releaseButtons = false;
        bool progress = false;
        int progressValue = 0;
        int progressMaximum = 0;
        std::string label;
        bool times = false;
        PrintTimes printTimes;
        bool finished = false;
        std::string failure;
        bool manualWaiting = false;  // the count of waiting manual commands changed
        bool printEnded = false;     // the connection went while a print was under way or paused
    };
    struct Multipliers {
        double speed = 1.0;
        double extrusion = 1.0;
    };

    Multipliers ReadMultipliers();
    void Flush(Deferred& deferred);
    void SetConnectionState(bool connecting, bool connected);
    void Connected();
    void EndAttempt();
    void Dispatch(const std::string& line);
    void HandleFlow(const Reply& reply, const std::string& line);
    void ShowTemperature(const std::string& text);
    void ConnectAttemptTick(int attempt, int ticksLeft);
    void ConnectionTimedOut();
    void TemperaturePollTick();
    void StartWatchdog();
    void WatchdogTick(uint64_t generation);
    void WriteLogLine(const std::string& line);
    std::unique_ptr<SerialChannel> MakeChannel();

    // All of these need m_printLock.
    bool ChannelFailedLocked(Deferred& deferred);
    void WriteNumberedLocked(const std::string& text, int lineNumber, const Multipliers& m, Deferred& deferred);
    void WriteRawLocked(const std::string& text);
    void SendProbeLocked(Deferred& deferred);
    // Sends what the window has room for: a wanted probe, manual commands,
    // then print lines.
    void PumpLocked(const Multipliers& m, Deferred& deferred);
    void FillWindowLocked(const Multipliers& m, Deferred& deferred);
    void FinishLocked(const Multipliers& m, Deferred& deferred);
    void FailLocked(const std::string& message, bool silent, Deferred& deferred);
    void AfterReplyLocked(Deferred& deferred);
    void UpdateProgressLocked(Deferred& deferred);
    PrintTimes PrintTimesLocked(uint64_t tick) const;
    // Forgets the flow window and the print's line counters.
    void ResetStreamLocked();
    // The window's print counters and the probe count.
    void ResetCountersLocked();
    void IdentifyLocked(const std::string& name, Deferred& deferred);

    mutable std::mutex m_settingsLock;
    PrinterSettings m_settings;
    PrinterUI& m_ui;
    PrinterTimers& m_timers;
    SerialChannelFactory m_factory;
    // Timer callbacks hold a weak reference, so a timer outliving this object does nothing.
    std::shared_ptr<RepRapSerial*> m_alive;

    std::mutex m_stateLock;
    std::condition_variable m_stateChanged;
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_connecting{false};
    std::atomic<uint64_t> m_connectedAt{0};
    int m_connectAttempt = 0;

    mutable std::mutex m_printLock;
    std::unique_ptr<SerialChannel> m_channel;
    bool m_printing = false;
    mutable PrintJobLines m_job;  // reads ahead even for a look at the progress
    std::vector<double> m_lineTimes;  // the model's, per queued line
    // The protocol: what is owed, what was taken, what goes next.
    FlowWindow m_window;
    std::deque<std::string> m_manual;  // manual commands not yet on the wire
    // Firmware that takes the lines after a rejected one (it does not check
    // line numbers) gets one line at a time, or a rewind would run them twice.
    bool m_teacupStyle = false;
    std::string m_lastRequestLine;  // the last "Resend:"/"rs" line, for the log
    std::string m_firmwareName;
    bool m_firmwareIdentified = false;
    std::string m_lineEnd = "\n";
    std::string m_failure;
    int m_probesUnanswered = 0;
    uint64_t m_lastProbeTick = 0;
    uint64_t m_printStartTick = 0;
    uint64_t m_lastProgressTick = 0;
    int m_progressValue = 0;
    std::string m_progressLabel;
    Statistics m_stats;
    uint64_t m_watchdogGeneration = 0;

    // I/O thread only (the channel is replaced only after its thread ended).
    std::string m_receiveText;
    bool m_replyChunk = false;  // the lines of one received chunk are being read
    std::string m_currentTemp;
    std::atomic<uint64_t> m_lastReceiveTick{0};

    std::mutex m_logLock;
    FILE* m_logFile = nullptr;

    void NotifyPrintFinished();
    std::mutex m_finishedLock;  // held while the handler runs; nothing else is taken under it
    std::function<void()> m_onPrintFinished;
};

#pragma once
#include <atomic>
#include <climits>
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

class ProcessController;
class PrinterUI;
class PrinterTimers;

// The printer connection: opens a channel to the firmware, optionally waits for
// it to answer, streams numbered and checksummed print lines under "ok" flow
// control, honours resend requests, sends manual commands bare, parses every
// reply line, polls the temperature and logs everything it sends and receives.
//
// Two threads use it: the caller's (GUI or head-less loop, which also runs the
// timers) and the channel's I/O thread, which parses replies and sends the next
// print lines. The print state is guarded by one mutex; widgets are reached only
// through PrinterUI and never while that mutex is held.
class RepRapSerial {
public:
    RepRapSerial(ProcessController& settings, PrinterUI& ui, PrinterTimers& timers);
    ~RepRapSerial();
    RepRapSerial(const RepRapSerial&) = delete;
    RepRapSerial& operator=(const RepRapSerial&) = delete;

    // The channel that hands received bytes to its owner's parser.
    class RepRapBufferedAsyncSerial : public BufferedAsyncSerial {
    public:
        explicit RepRapBufferedAsyncSerial(RepRapSerial* owner) : owner(owner) {}
        ~RepRapBufferedAsyncSerial() override { CloseQuietly(); }
        RepRapSerial* owner;

    protected:
        void OnData(const char* bytes, size_t count) override;
    };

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
    // Pressing the temperature "Enable" button starts one more poll chain.
    void StartTemperaturePoll(double seconds = 1.0);

    // ---- Sending ----
    void SendRawLine(const std::string& text);
    void SendNumberedLine(const std::string& text, int lineNumber);
    void SendDebugMask();

    // ---- Printing ----
    void QueueLine(const std::string& text);
    void BeginPrint();
    // Sends print lines while the firmware's window has room, or finishes the
    // print once every line has been acknowledged.
    void SendNextQueuedLine();
    // Stops streaming, back to line 0, "M110" numbered -1 and no print lines.
    void ResetPrint();
    void PausePrinting();
    void ContinuePrinting();
    bool IsPrinting() const;
    int NextLine() const;
    int QueuedLines() const;

    // ---- Receiving and logs ----
    void ParseReceived(const char* bytes, size_t count);
    void LogCommunication(const std::string& text, bool isError);
    void LogEcho(const std::string& text);
    void FlushLog();

    // Copies of settings, set by the controller.
    std::atomic<bool> validateConnection{true};
    std::atomic<int> receivingBufferSize{4};
    std::atomic<uint16_t> debugMask{7};
    // With lines in flight and nothing received for this long, "M105" goes out
    // raw to draw an answer and the window is counted afresh.
    std::atomic<int> silenceKickMs{10000};
    std::string logFilePath = "./Corvane.log";
    // After "Print done": the controller resets its buttons.
    std::function<void()> onPrintFinished;

    struct Statistics {
        long numberedLinesSent = 0;  // print lines put on the wire, repeats included
        long resendRequests = 0;     // valid "Resend:"/"rs" lines received
        long rewinds = 0;            // requests that rewound the stream
        long staleRequests = 0;      // further requests for the same loss, ignored
        long invalidRequests = 0;    // negative, not a number or never sent
        long silenceKicks = 0;
        long printsFinished = 0;
        int maxInFlight = 0;         // most numbered lines ever unacknowledged at once
    };
    Statistics Stats() const;

private:
    // Marks a window entry that is not a print line (a raw command or "M110").
    static constexpr int kCommandEntry = INT_MIN;

    // Widget updates and log lines gathered under the print lock, done after it.
    struct Deferred {
        std::vector<std::pair<std::string, bool>> logs;
        bool releaseButtons = false;
        bool progress = false;
        int progressValue = 0;
        int progressMaximum = 0;
        std::string label;
        bool finished = false;
    };
    struct Multipliers {
        double speed = 1.0;
        double extrusion = 1.0;
    };

    Multipliers ReadMultipliers();
    void Flush(Deferred& deferred);
    void SetConnectionState(bool connecting, bool connected);
    void EndAttempt();
    void Dispatch(const std::string& line);
    void Acknowledge();
    void HandleResend(const std::string& line, const std::string& parameter);
    void ShowTemperature(const std::string& text);
    void ConnectAttemptTick(int attempt, int ticksLeft);
    void ConnectionTimedOut();
    void TemperaturePollTick();
    void StartWatchdog();
    void WatchdogTick(uint64_t generation);
    void WriteLogLine(const std::string& line);

    // All of these need m_printLock.
    bool ChannelFailedLocked(Deferred& deferred);
    void WriteNumberedLocked(const std::string& text, int lineNumber, const Multipliers& m, Deferred& deferred);
    void WriteRawLocked(const std::string& text);
    void PopWindowLocked();
    void FillWindowLocked(const Multipliers& m, Deferred& deferred);
    void FinishLocked(const Multipliers& m, Deferred& deferred);
    void UpdateProgressLocked(Deferred& deferred);
    void ClearWindowLocked();

    ProcessController& m_settings;
    PrinterUI& m_ui;
    PrinterTimers& m_timers;
    // Timer callbacks hold a weak reference, so a timer outliving this object does nothing.
    std::shared_ptr<RepRapSerial*> m_alive;

    std::mutex m_stateLock;
    std::condition_variable m_stateChanged;
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_connecting{false};
    int m_connectAttempt = 0;

    mutable std::mutex m_printLock;
    std::unique_ptr<RepRapBufferedAsyncSerial> m_channel;
    bool m_printing = false;
    std::vector<std::string> m_printLines;
    int m_nextLine = 0;
    // Lines sent and not yet answered, oldest first: print line numbers, or
    // kCommandEntry. Its length never exceeds receivingBufferSize while printing.
    std::deque<int> m_window;
    int m_printLinesInWindow = 0;
    int m_linesSentEnd = 0;    // one past the highest print line sent
    int m_rewoundTo = -1;      // line of the last rewind
    int m_staleLeft = 0;       // requests still expected for the lines behind it
    bool m_absorbOk = false;   // the "ok" right after a resend request is part of it
    uint64_t m_printStartTick = 0;
    uint64_t m_lastProgressTick = 0;
    int m_progressValue = 0;
    std::string m_progressLabel;
    Statistics m_stats;
    uint64_t m_watchdogGeneration = 0;

    // I/O thread only (the channel is replaced only after its thread ended).
    std::string m_receiveText;
    std::string m_currentTemp;
    std::atomic<uint64_t> m_lastReceiveTick{0};

    std::mutex m_logLock;
    FILE* m_logFile = nullptr;
};

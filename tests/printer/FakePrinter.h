#pragma once
// A printer firmware on the far side of a pty, faithful to what real RepRap
// firmware sends: Sprinter-style (CR LF, "Error..." + "Resend:N" + "ok") or
// Teacup-style (LF, "rs N<n> Expected checksum <c>" + "ok"). It can drop
// bytes from a small receive buffer and inject faults on the way.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "PtyPair.h"

struct FakePrinterOptions {
    enum class Style { Sprinter, Teacup };
    Style style = Style::Sprinter;
    bool okAfterResend = true;     // Sprinter: "ok" after "Resend:N"
    double corruptRate = 0.0;      // chance that a numbered line is corrupted on the way
    double dropOkRate = 0.0;       // chance that the "ok" of an executed print line is lost
    bool splitReplies = false;     // replies leave in random pieces
    int replyDelayUs = 0;          // before every reply
    size_t receiveBufferBytes = 0; // 0: unlimited; else bytes arriving while it is full are lost
    size_t plannerSlots = 16;      // "ok" only once a slot is free
    size_t commandSlots = 4;       // lines read ahead of the one running
    int moveTimeUs = 0;            // time a queued line holds its slot
    long closeAfterLines = -1;     // closes the port after executing so many print lines
    bool silent = false;           // reads, never answers
    bool banner = false;           // "start" when the port is opened
    int heatReports = 3;           // bare "T:" lines while M109 waits
    unsigned seed = 1;
};

class FakePrinter {
public:
    explicit FakePrinter(FakePrinterOptions options = {});
    ~FakePrinter();

    const std::string& PortName() const { return m_pty.SlavePath(); }

    struct Counts {
        long corrupted = 0;
        long droppedOks = 0;
        long overflows = 0;      // times the receive buffer overran (bytes lost)
        long droppedBytes = 0;
        long resendRequests = 0; // sent by this firmware
        long linesReceived = 0;
        long Faults() const { return corrupted + droppedOks + overflows; }
    };
    Counts GetCounts() const;
    // Print lines taken, in order: the number and the command text.
    std::vector<std::pair<long, std::string>> Executed() const;
    // Unnumbered commands taken, in order.
    std::vector<std::string> RawCommands() const;
    // Every line as it arrived, before any injected fault.
    std::vector<std::string> Received() const;
    bool WaitForExecuted(size_t count, int timeoutMs) const;
    bool WaitForReceived(size_t count, int timeoutMs) const;
    void ClosePort();

private:
    void Run();
    void Take(const char* bytes, size_t count);
    void ProcessLines();
    bool DrainReceiveBuffer();  // into the command buffer, while it has room
    bool HandleLine(std::string line);  // false: waits for a planner slot
    void Accept(long number, const std::string& command, bool printLine);
    void Reject(const std::string& error, const std::string& line);
    void Reply(const std::string& text);
    std::string End() const;
    bool PlannerFull();

    FakePrinterOptions m_options;
    PtyPair m_pty;
    std::mt19937 m_random;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};

    static constexpr size_t kMaxCommandSize = 96;  // longer lines are cut
    std::string m_ring;     // the firmware's receive buffer, from m_ringStart on
    size_t m_ringStart = 0;
    std::string m_line;     // the line being read
    std::deque<std::string> m_commands;
    bool m_overflowing = false;
    std::deque<long long> m_planner;  // finish times in microseconds
    long m_lastLine = -1;
    bool m_lastKnown = false;
    long m_executedPrintLines = 0;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    Counts m_counts;
    std::vector<std::pair<long, std::string>> m_executed;
    std::vector<std::string> m_raw;
    std::vector<std::string> m_received;
    bool m_closed = false;
};

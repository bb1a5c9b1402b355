#pragma once
// A RepRap firmware as the tests' printer, faithful to what the real ones do
// on the serial line (Sprinter and Teacup, run in simulators):
//   Sprinter: replies end in CR LF; a bad line draws "Error..." + "Resend:N" +
//   "ok"; a checksum without a line number draws an error and nothing else; ':'
//   ends a line; a ';' opens a comment that only a good or an empty line
//   closes, so after a rejected line with a ';' the next line is swallowed;
//   while its planner is full it reads nothing, and bytes beyond its small
//   receive ring are lost.
//   Teacup: replies end in LF; CR and LF each end a line and an empty line is
//   answered "ok"; a bad checksum draws "rs N<n> Expected checksum <c>" +
//   "ok"; line numbers are not checked unless asked, so lines sent after a
//   rejected one are executed.
// Replies cross the same wire: a share of them can arrive with one bit flipped
// (never in their final LF), as they do on a noisy cable.
// It holds no clock of its own: whoever drives it says what time it is.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

struct FakeFirmwareOptions {
    enum class Style { Sprinter, Teacup };
    Style style = Style::Sprinter;
    bool okAfterResend = true;     // Sprinter: "ok" after "Resend:N"
    bool checkLineNumbers = true;  // Teacup's default build: false
    double corruptRate = 0.0;      // chance that a numbered line is damaged on the way (one bit)
    double dropOkRate = 0.0;       // chance that the "ok" of an executed print line is lost
    double replyDamageRate = 0.0;  // chance that a reply line arrives with one bit flipped
    size_t receiveBufferBytes = 0; // 0: unlimited; else bytes arriving while it is full are lost
    size_t plannerSlots = 16;      // "ok" only once a slot is free
    size_t commandSlots = 4;       // lines read ahead of the one running
    long long moveTimeUs = 0;      // time a print line holds its planner slot
    long long bootUs = 0;          // deaf until then (a board that resets on open)
    long closeAfterLines = -1;     // the port goes away after so many print lines
    long dieAfterLines = -1;       // dies (port still open) after so many print lines
    bool silent = false;           // reads, never answers
    bool banner = false;           // "start" when the port is opened
    int heatReports = 3;           // bare "T:" lines while M109 waits
    unsigned seed = 1;
};

class FakeFirmware {
public:
    explicit FakeFirmware(FakeFirmwareOptions options = {});

    // Bytes from the host at time nowUs; returns what the firmware answers
    // meanwhile.
    std::string Receive(const char* bytes, size_t count, long long nowUs);
    std::string Receive(const std::string& text, long long nowUs) { return Receive(text.data(), text.size(), nowUs); }
    // Time passes: moves finish, a blocked firmware goes on.
    std::string Step(long long nowUs);
    // When something will happen without new input, or -1.
    long long NextEventUs() const;
    // What it says when the host opens the port.
    std::string OnOpen() const;
    // The port should go away now (closeAfterLines reached).
    bool WantsClose() const;
    const FakeFirmwareOptions& Options() const { return m_options; }

    struct Counts {
        long corrupted = 0;
        long droppedOks = 0;
        long overflows = 0;      // times the receive ring overran (bytes lost)
        long droppedBytes = 0;
        long damagedReplies = 0;  // reply lines sent with a flipped bit
        long resendRequests = 0; // sent by this firmware
        long swallowed = 0;      // lines eaten by an open comment
        long linesReceived = 0;
        long Faults() const { return corrupted + droppedOks + overflows + damagedReplies; }
    };
    Counts GetCounts() const;
    // Print lines executed, in order: the number and the command text.
    std::vector<std::pair<long, std::string>> Executed() const;
    // Unnumbered commands executed, in order.
    std::vector<std::string> RawCommands() const;
    bool WaitForExecuted(size_t count, int timeoutMs) const;
    // Every line executed exactly once, in order, numbered 0 to count-1.
    bool ExecutedExactlyOnce(size_t count) const;

private:
    bool Sprinter() const { return m_options.style == FakeFirmwareOptions::Style::Sprinter; }
    std::string End() const { return Sprinter() ? "\r\n" : "\n"; }
    void Feed(char c, long long nowUs, std::string& out);
    void Pump(long long nowUs, std::string& out);
    bool PlannerFull(long long nowUs);
    bool ReadByte(char c, std::string& out);
    void LineEnded(std::string& out);
    bool Validate(const std::string& line, std::string& out);
    void Execute(const std::string& line, long long nowUs, std::string& out);
    void Reject(const std::string& error, const std::string& line, std::string& out);
    bool Answering() const;
    // Flips one bit of the chosen share of the reply lines in `out`.
    void DamageReplies(std::string& out);
    bool Dead() const;

    FakeFirmwareOptions m_options;
    std::mt19937 m_random;
    std::mt19937 m_replyRandom;  // its own stream: the line damage stays as it was for a seed

    static constexpr size_t kMaxCommandSize = 96;  // longer lines are cut
    std::string m_incoming;  // the line arriving, before any damage
    std::string m_ring;      // the receive ring
    std::string m_line;      // the line being read out of it
    bool m_commentMode = false;
    bool m_skippedInLine = false;
    bool m_commentOpenAtStart = false;  // the line being read began inside a comment
    std::deque<std::string> m_commands;  // accepted, waiting to run
    std::deque<long long> m_planner;     // finish times of planned moves
    long m_lastLine = -1;  // Sprinter: last line taken; Teacup: next expected - 1
    bool m_lastKnown = false;
    long m_executedPrintLines = 0;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    Counts m_counts;
    std::vector<std::pair<long, std::string>> m_executed;
    std::vector<std::string> m_raw;
};

#pragma once
// What the logs of one simulator run say about the print.
#include <optional>
#include <string>
#include <vector>

#include "FirmwareRun.h"

// The line number a firmware reads from a line: the number after the first N.
std::optional<long> LineNumberOf(const std::string& text);

struct ExecutionSummary {
    long executed = 0;     // numbered lines executed (line numbers 0 and up)
    long duplicates = 0;   // executions of a line beyond its first
    long missing = 0;      // lines of the job never executed
    long orderBreaks = 0;  // executed lines not following the one before
    long foreign = 0;      // executed texts the host never sent for that number (merged lines)
    long rejected = 0;
    std::vector<std::string> samples;  // a few of the faults, for messages

    bool ExactlyOnceInOrder() const { return duplicates == 0 && missing == 0 && orderBreaks == 0 && foreign == 0; }
};

// Checks the firmware's log against a job of jobLines lines, numbered from 0.
ExecutionSummary SummariseExecution(const RunRecord& run, long jobLines);

struct WireSummary {
    long hostLines = 0;        // lines the host put on the wire, repeats included
    long damaged = 0;          // of them, damaged by the relay
    long damagedReplies = 0;   // firmware reply lines damaged by the relay
    long resendRequests = 0;   // "Resend:" and "rs " replies
    double firstLineMs = 0;    // first print line (number 0 or up) sent
    double lastLineMs = 0;     // last print line sent
    // Stalls: the longest time the wire was quiet before the host sent a line,
    // from the first to the last print line, and how many were over 2 s.
    double longestSilenceMs = 0;
    long silencesOver2s = 0;
    std::optional<double> okAfterLastSendMs;  // the first "ok" after the last line's last sending
};

WireSummary SummariseWire(const RunRecord& run, long lastLine);

// When the host wrote a stderr line that holds text.
std::optional<double> HostErrorLineMs(const RunRecord& run, const std::string& text);

// For a run whose firmware was killed: the host lines sent after the last "ok"
// that are neither probes ("M105") nor repeats of lines already sent. Lines
// sent within graceMs of that "ok" are the host's answer to it and allowed.
std::vector<std::string> NewLinesAfterLastOk(const RunRecord& run, double graceMs = 500);

// "sprinter-runner: 130.5 s simulated in 38.4 s wall (3.40x)" -> 3.40; 0 when absent.
double SimulatedSpeed(const RunRecord& run);

/*
 * Turns the record of one firmware run into figures a test can assert on. One part compares the
 * firmware's execution log with what the host put on the wire; the others walk the wire log by
 * index or search the host's and the simulator's text. The functions share no state and only read
 * the record, so they can be called in any order. What ties them together is reading line numbers
 * and stripping logged line ends the same way on both sides of a comparison.
 */
#include "RunChecks.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

namespace {

// Both logs write a CR or LF inside a line as \x0d / \x0a; a line end is not
// part of what a firmware executes.
std::string WithoutLineEnd(std::string text)
{
    // Loops because several escaped ends can follow each other. The size test comes first: on a
    // shorter text, size() - 4 would wrap around and compare would throw.
    while (text.size() >= 4 && (text.compare(text.size() - 4, 4, "\\x0d") == 0 ||
                                text.compare(text.size() - 4, 4, "\\x0a") == 0))
        text.resize(text.size() - 4);
    return text;
}

// The lines a firmware may make of what the host sent: damage can turn a byte
// into a line end (or into ':', which ends a line on Sprinter), and the part
// before it then arrives as a line of its own.
std::vector<std::string> PiecesAsLines(const std::string& text)
{
    // The whole text stays a candidate even when it is split below: "N5 G1:X2" yields itself, "N5
    // G1" and "X2".
    std::vector<std::string> pieces{WithoutLineEnd(text)};
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool lineEnd = text.compare(i, 4, "\\x0a") == 0 || text.compare(i, 4, "\\x0d") == 0;
        if (lineEnd || text[i] == ':') {
            pieces.push_back(text.substr(start, i - start));
            start = i + (lineEnd ? 4 : 1);
            // The loop's ++i then lands on start, so the rest of a four-character escape is not
            // scanned as text.
            i = start - 1;
        }
    }
    if (start > 0)
        pieces.push_back(WithoutLineEnd(text.substr(start)));
    return pieces;
}

bool IsHostLine(const WireEvent& e) { return e.kind == 'H' || e.kind == 'D'; }

bool IsOk(const WireEvent& e) { return e.kind == 'F' && e.text.compare(0, 2, "ok") == 0; }

void Sample(ExecutionSummary& s, const std::string& what)
{
    // Only the messages are capped; the callers' counters go on.
    if (s.samples.size() < 5)
        s.samples.push_back(what);
}

}  // namespace

std::optional<long> LineNumberOf(const std::string& text)
{
    // Only the first N is tried: "N12 G1" gives 12 and "N-1 M110" gives -1, while "M117 No" gives
    // nothing.
    const size_t at = text.find('N');
    if (at == std::string::npos)
        return std::nullopt;
    const char* start = text.c_str() + at + 1;
    char* end = nullptr;
    const long n = std::strtol(start, &end, 10);
    if (end == start)
        return std::nullopt;
    return n;
}

ExecutionSummary SummariseExecution(const RunRecord& run, long jobLines)
{
    // A set per number, since a line sent again after damage can appear under the same number with
    // different texts.
    std::map<long, std::set<std::string>> sent;
    for (const WireEvent& e : run.wire)
        if (IsHostLine(e))
            for (const std::string& piece : PiecesAsLines(e.text))
                if (const auto n = LineNumberOf(piece))
                    sent[*n].insert(piece);

    ExecutionSummary s;
    std::map<long, long> times;
    std::optional<long> previous;
    for (const ExecEntry& e : run.exec) {
        if (!e.executed) {
            ++s.rejected;
            continue;
        }
        if (!e.number || *e.number < 0)
            continue;  // unnumbered commands and the line-number reset
        const long n = *e.number;
        ++s.executed;
        if (++times[n] > 1) {
            ++s.duplicates;
            Sample(s, "line " + std::to_string(n) + " executed again");
        }
        // The first numbered line must be 0. As previous moves on even after a break, 0, 1, 3, 4
        // counts one break, but 0, 1, 3, 2 counts two. A line executed twice running is both a
        // duplicate and a break.
        if (previous ? n != *previous + 1 : n != 0) {
            ++s.orderBreaks;
            Sample(s, "line " + std::to_string(n) + " executed after " +
                          (previous ? "line " + std::to_string(*previous) : std::string("nothing")));
        }
        previous = n;
        // A number that was never sent gets an empty set here, so its text counts as foreign.
        if (!sent[n].count(WithoutLineEnd(e.text))) {
            ++s.foreign;
            Sample(s, "line " + std::to_string(n) + " executed as text never sent: " + e.text);
        }
    }
    for (long n = 0; n < jobLines; ++n) {
        if (!times.count(n)) {
            // One sample stands for all missing lines, leaving room for other faults.
            if (s.missing == 0)
                Sample(s, "line " + std::to_string(n) + " never executed");
            ++s.missing;
        }
    }
    return s;
}

WireSummary SummariseWire(const RunRecord& run, long lastLine)
{
    WireSummary w;
    std::optional<size_t> lastSendOfLast;
    std::vector<double> printLineTimes;
    std::optional<size_t> firstPrint, lastPrint;
    for (size_t i = 0; i < run.wire.size(); ++i) {
        const WireEvent& e = run.wire[i];
        if (e.kind == 'F' && (e.text.compare(0, 7, "Resend:") == 0 || e.text.compare(0, 3, "rs ") == 0))
            ++w.resendRequests;
        if (e.kind == 'R')
            ++w.damagedReplies;
        if (!IsHostLine(e))
            continue;
        ++w.hostLines;
        if (e.kind == 'D')
            ++w.damaged;
        const auto n = LineNumberOf(e.text);
        if (n && *n >= 0) {
            if (!firstPrint)
                firstPrint = i;
            lastPrint = i;
        }
        // Overwritten at each repeat, so the last sending remains.
        if (n && *n == lastLine)
            lastSendOfLast = i;
    }
    if (firstPrint) {
        w.firstLineMs = run.wire[*firstPrint].ms;
        w.lastLineMs = run.wire[*lastPrint].ms;
        // Only a quiet the host ends counts: one the firmware ends (an answer
        // held back while its planner is full) is the motion, not a stall.
        for (size_t i = *firstPrint + 1; i <= *lastPrint; ++i) {
            if (!IsHostLine(run.wire[i]))
                continue;
            // Measured from the previous event of any kind: host at 1000, "ok" at 4000, host at
            // 4010 gives 10, not 3010.
            const double gap = run.wire[i].ms - run.wire[i - 1].ms;
            w.longestSilenceMs = std::max(w.longestSilenceMs, gap);
            if (gap > 2000)
                ++w.silencesOver2s;
        }
    }
    if (lastSendOfLast) {
        for (size_t i = *lastSendOfLast + 1; i < run.wire.size(); ++i) {
            if (IsOk(run.wire[i])) {
                w.okAfterLastSendMs = run.wire[i].ms;
                break;
            }
        }
    }
    return w;
}

std::optional<double> HostErrorLineMs(const RunRecord& run, const std::string& text)
{
    for (const TimedLine& l : run.hostErr)
        if (l.text.find(text) != std::string::npos)
            return l.ms;
    return std::nullopt;
}

std::vector<std::string> NewLinesAfterLastOk(const RunRecord& run, double graceMs)
{
    std::optional<size_t> lastOk;
    for (size_t i = 0; i < run.wire.size(); ++i)
        if (IsOk(run.wire[i]))
            lastOk = i;
    // Starting at -1 lets a line-number reset to -1 pass as a repeat.
    long highestSent = -1;
    const double graceEnd = lastOk ? run.wire[*lastOk].ms + graceMs : 0;
    std::vector<std::string> found;
    for (size_t i = 0; i < run.wire.size(); ++i) {
        const WireEvent& e = run.wire[i];
        if (!e.FromHost())
            continue;
        const std::string text = WithoutLineEnd(e.text);
        const auto n = LineNumberOf(text);
        // Without any "ok" every line counts as an answer, so the result is empty. With one at
        // 9000 and a grace of 500, a line at 9500 is still allowed.
        const bool answersAnOk = !lastOk || i < *lastOk || e.ms <= graceEnd;
        if (answersAnOk) {
            if (n)
                highestSent = std::max(highestSent, *n);
            continue;
        }
        // The highest number is frozen once the grace ends, so a new line sent twice is listed
        // twice. Unnumbered commands other than a bare M105 are listed too.
        if (text == "M105" || (n && *n <= highestSent))
            continue;
        found.push_back(text);
    }
    return found;
}

double SimulatedSpeed(const RunRecord& run)
{
    const size_t open = run.simulatorSummary.rfind('(');
    if (open == std::string::npos)
        return 0;
    // atof stops at the "x" after the number and gives 0 if no number follows the bracket.
    return std::atof(run.simulatorSummary.c_str() + open + 1);
}

#pragma once
#include <cstddef>
#include <deque>

// What the firmware holds unanswered, oldest first, and what each answer
// settles. Firmware answers every line in the order it took them, but lines can
// be lost on the wire (and draw no answer at all), and a rejected line draws a
// resend request followed by an "ok" that belongs to it. The window therefore
// never trusts a count of answers alone:
//   - a resend request for n means the firmware holds every line below n and
//     discards the lines sent after the rejected one: those become stale, and
//     requests answering them are told apart from a fresh rejection of the
//     re-sent n by their place on the wire (they come first);
//   - a probe ("M105" with a known answer) shows, when its answer comes, that
//     whatever was sent before it and is still unanswered was lost.
// A plain value: the connection owns one and guards it with its own lock.
class FlowWindow {
public:
    // Room for one more line of `bytes` bytes within both limits; a line longer
    // than the byte budget, or one after lines a rewind made stale, goes when
    // nothing else is owed.
    bool HasRoom(size_t bytes, int maxLines, size_t maxBytes) const;

    void SentPrintLine(int number, size_t bytes);
    void SentCommand(size_t bytes);
    void SentProbe(size_t bytes);

    // A plain acknowledgement. Returns the print line it acknowledged, or -1
    // (a command's answer, the "ok" that belongs to a resend request, or an
    // answer nobody waits for).
    int OnOk();

    enum class Request { Stale, Rewind };
    // A valid resend request for line n (its "ok", if one follows, is absorbed).
    // numberMismatch: the firmware said the rejected line had the wrong number
    // ("Line Number is not Last Line Number+1", "Expected line number"). The
    // line re-sent after a rewind to n has the right number, so such a request
    // for n after that rewind answers a line sent before it (or a copy the
    // firmware holds already) and is stale.
    Request OnResend(int n, bool numberMismatch = false);
    // A line that says why a line was rejected ("Error: checksum mismatch"),
    // which comes before the resend request. Coming while an "ok" after the
    // previous request is still awaited, it shows that this firmware sends
    // its requests without "ok": none is absorbed from then on.
    void OnRejectionNotice();
    // Cleared by OnRejectionNotice, or when a probe shows a line lost right
    // after an "ok" was absorbed; a new connection starts with it set.
    bool okFollowsResend = true;

    // The answer to the oldest probe arrived. Every entry in front of it was
    // lost; returns the lowest print line among them, or -1. The probe itself
    // is settled by the "ok" of its answer (absorbed when it came with the
    // report, as "ok T:..." does).
    int OnProbeAnswered(bool okIncluded);

    // A reply line other than "ok": an "ok" after it is no longer part of a
    // resend request.
    void OnOtherLine() { m_absorbOk = false; }

    // Forgets everything: nothing is owed any more.
    void Clear();

    bool Empty() const { return m_entries.empty(); }
    bool HasProbe() const;
    // Print lines and commands owed (stale lines are forgotten).
    int LinesInFlight() const { return m_lines; }
    // Their bytes, and those of stale lines not yet answered.
    size_t BytesInFlight() const { return m_bytes; }
    int PrintLinesInFlight() const { return m_printLines; }
    // The lowest print line still owed, or -1.
    int OldestPrintLine() const;
    // Drops every owed entry but keeps nothing stale: after a probe showed
    // them lost. Returns the lowest print line dropped, or -1.
    int DropOwed();

private:
    enum class Kind { Print, Command, Probe, Stale };
    struct Entry {
        Kind kind;
        int number;  // print lines only
        size_t bytes;
        int rewind;  // how many rewinds there were when it was sent
    };
    void Push(Kind kind, int number, size_t bytes);
    Entry PopFront();
    void Uncount(const Entry& e);
    void PopLeadingStale();

    std::deque<Entry> m_entries;
    int m_lines = 0;
    int m_printLines = 0;
    size_t m_bytes = 0;
    bool m_absorbOk = false;
    bool m_absorbedSinceProbe = false;
    int m_rewinds = 0;
    int m_rewoundTo = -1;
};

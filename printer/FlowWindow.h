#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

// The line protocol of a print: what the firmware holds unanswered, what it
// has taken, and what goes on the wire next. A plain value without clock or
// I/O; the connection owns one, guards it with its own lock, feeds it the
// decoded replies and asks it what to send. docs/flow.md explains the rules
// with examples; this is the table the code below is made of.
//
// Terms. Entries: every line on the wire that draws one "ok" (print lines,
// commands, probes), oldest first; the firmware takes them in that order and
// answers the ones it takes in that order, but may answer a rejected line
// before the lines it took earlier.
// Expected: the print line the firmware is known to want next; every line
// below it was taken in sequence. A group: the lines in which the firmware
// rejects one line ("Error:..."/"Resend:N"/"ok", or "rs N..."/"ok"). Doubt: a
// reply line that decodes as nothing known came; the next "ok" may belong to
// a rejection whose text it was. Draining: after a rewind, no print line goes
// until every entry sent before it has been answered or a probe settled it.
// "Checking" firmware (Sprinter) takes only the line numbered Expected and
// rejects every other, so sending a line again is always safe; firmware that
// does not check numbers (Teacup) runs whatever arrives intact, so a line is
// sent again only when the firmware asked for exactly that line.
//
//  state              | reply                         | action
//  -------------------|-------------------------------|-----------------------------------------------
//  nothing owed       | "ok"                          | ignored: it answers no line (stray)
//  group open         | "ok"                          | closes the group; the group's number is weighed
//                     |                               | (below); the oldest print line owed from the
//                     |                               | believed number (else from Expected) on is
//                     |                               | answered, not taken (rejections overtake the
//                     |                               | "ok"s of lines the firmware took before); never
//                     |                               | the line asked for after "Line Number is not
//                     |                               | Last Line Number+1"; a copy of a line sent
//                     |                               | before, when older, is the rejected one.
//                     |                               | Checking: a probe goes out behind the lines
//                     |                               | in flight
//  doubt              | "ok"                          | oldest entry answered, not counted as taken;
//                     |                               | checking: it will be verified by sending again;
//                     |                               | not checking: taken (it may have run)
//  otherwise          | "ok"                          | oldest line or command answered (a probe only
//                     |                               | once its report came); a print line n >= Expected
//                     |                               | makes Expected n+1 (checking firmware took the
//                     |                               | lines below it too)
//  any                | rejection notice, Last Line L | opens a group with number L+1
//  any                | "Resend:N" / "rs N"           | opens a group (or joins the open one) with N
//  any                | "No Line Number with checksum"| no "ok" follows: the group closes at once
//                     |                               | (as above) and a probe goes out
//  any                | probe answer ("ok T:", "T:")  | every entry in front of the oldest probe is
//                     |                               | settled: checking: sent again from Expected;
//                     |                               | not checking: taken, never sent again
//  any                | a line that decodes as nothing| doubt, and a probe goes out
//  any                | any other known line          | nothing
//  entries owed       | silence                       | a probe (the connection counts them)
//  nothing owed,      | -                             | checking: send again from Expected
//  Expected < next    |                               |
//
// Weighing a group's number n:
//  - two numbers in one group that differ: distrusted, a probe goes out;
//  - checking: Expected <= n <= one past the highest line sent: believed;
//    below Expected: believed only when the group's two numbers agree or
//    the previous group asked for the same n (the firmware keeps asking);
//    above what was sent: distrusted;
//  - not checking: believed for a print line still owed, or for a line sent
//    earlier when the request's checksum shows it is about that line (an
//    answer was counted for the wrong line: Teacup answered a line split in
//    two twice);
//  - distrusted: a probe goes out; checking firmware drains; firmware that
//    does not check numbers takes one line at a time and answers in order,
//    so the line the group answered is the one it rejected: it goes again.
// Believing n: checking: Expected = n; nothing goes again when the line n is
// on its way already behind the rejected one; else a rewind when n is below the next line
// (sent again from n, after the drain when entries remain; a probe goes out
// behind them so that lost lines cannot hold the drain); not checking: n is
// sent again, once. A rewind while draining is the same rejection (stale).
// A plain "ok" never answers a probe (its answer carries a report). A print is
// finished when Expected reached the total, no print line is owed, no group is
// open and no drain runs, and, on checking firmware, the firmware confirmed
// the last line: it is sent once more and the firmware takes it (it lacked
// it) or rejects it naming the line after it. Ten rewinds to the same line without
// Expected passing it end the print with a failure.
class FlowWindow {
public:
    // Firmware that rejects lines with a wrong number (default) or not.
    void SetChecksNumbers(bool on) { m_checksNumbers = on; }
    bool ChecksNumbers() const { return m_checksNumbers; }

    // A print of `total` lines numbered 0 to total-1 starts. What is owed from
    // before (the answer to the "M110" that ended the last print) stays owed.
    void StartPrint(int total);
    // Forgets everything: the print and what is owed.
    void Clear();

    // ---- Sending ----
    // Room for one more line of `bytes` bytes within both limits; a line
    // longer than the byte budget goes when nothing else is owed.
    bool HasRoom(size_t bytes, int maxLines, size_t maxBytes) const;
    // A print line may go now: one is left and no drain holds it back.
    bool MaySendPrintLine() const;
    // The print line that goes next.
    int NextLine() const;
    // Print line NextLine() went on the wire.
    void SentPrintLine(size_t bytes);
    void SentCommand(size_t bytes);
    void SentProbe(size_t bytes);
    // A probe should go out (none is owed yet).
    bool WantsProbe() const { return m_wantProbe && !HasProbe(); }

    // ---- Replies ----
    void OnOk();
    // A rejection notice; lastLine < -1 when its number could not be read;
    // numberMismatch: "Line Number is not Last Line Number+1" (the rejected
    // line is not the one the firmware asks for).
    void OnRejectionNotice(long lastLine, bool numberMismatch = false);
    // "Resend:N" or "rs N"; hasNumber false when the number could not be read.
    // matchesLine: the request carries proof that it is about the line sent
    // as n (Teacup's "Expected checksum" is one bit or less from that line's).
    void OnRequest(long n, bool hasNumber, bool matchesLine = false);
    // "Error: No Line Number with checksum, Last Line:L": no "ok" follows.
    void OnNumberlessChecksum(long lastLine);
    // The answer to the oldest probe; okIncluded when its "ok" came with it.
    void OnProbeAnswer(bool okIncluded);
    // A reply line that decodes as nothing the firmware sends.
    void OnUnknown();
    // Nothing was heard for too long while answers are owed.
    void OnSilence() { m_wantProbe = true; }

    // ---- State ----
    bool Empty() const { return m_entries.empty(); }
    bool HasProbe() const;
    int LinesInFlight() const { return static_cast<int>(m_entries.size()); }
    size_t BytesInFlight() const { return m_bytes; }
    int PrintLinesInFlight() const { return m_printLines; }
    // Lines the firmware has taken in sequence: 0 to Expected()-1.
    int Expected() const { return m_expected; }
    int Total() const { return m_total; }
    // One past the highest print line sent.
    int SentEnd() const { return m_sentEnd; }
    bool Draining() const { return m_draining; }
    bool Finished() const;
    // The line of the last rewind and how often it was rewound to without
    // Expected passing it.
    int RejectedLine() const { return m_rejectedLine; }
    int Rejections() const { return m_rejections; }

    struct Counters {
        long requests = 0;      // rejection groups weighed
        long rewinds = 0;       // believed groups that sent lines again
        long stale = 0;         // believed groups during a drain (answers to lines sent before it)
        long distrusted = 0;    // groups whose number was not believed
        long lostLines = 0;     // print lines a probe settled without an answer
        long strayOks = 0;      // "ok" with nothing owed
        long doubtfulOks = 0;   // "ok" after a line that decoded as nothing
    };
    const Counters& Count() const { return m_counters; }

private:
    enum class Kind { Print, Command, Probe };
    struct Entry {
        Kind kind;
        int number;  // print lines only
        size_t bytes;
        uint64_t serial;  // order on the wire
        bool verify;      // the last line, sent again to have it confirmed
        bool repeat;      // a line sent before
        bool reported;    // a probe whose report came, its "ok" not yet
    };
    Entry Pop(std::deque<Entry>::iterator at);
    Entry PopAnswered();
    bool WantsVerification() const;
    void Push(Kind kind, int number, size_t bytes);
    Entry PopFront();
    void Taken(int number);
    // Ends the open group; popEntry: its "ok" came and answers the oldest entry.
    void CloseGroup(bool popEntry);
    bool Believable(long n, bool confirmed, bool matchesLine) const;
    // Takes the rejected print line out of the entries.
    // Returns its place on the wire.
    uint64_t RemoveRejected(int from, long notNumber, int& removed);
    void Believe(int n);
    void CountRejection(int n);
    void CheckDrain();
    void CheckIdle();

    bool m_checksNumbers = true;
    std::deque<Entry> m_entries;
    int m_printLines = 0;
    size_t m_bytes = 0;
    uint64_t m_serial = 0;

    int m_total = 0;
    int m_next = 0;
    int m_expected = 0;
    int m_sentEnd = 0;

    bool m_groupOpen = false;
    long m_groupNumber = -1;  // -1: none yet
    bool m_groupConflict = false;
    bool m_groupAgreed = false;
    bool m_groupHasRequest = false;
    bool m_groupNumberMismatch = false;
    bool m_groupMatchesLine = false;
    long m_previousGroupNumber = -1;
    bool m_doubt = false;
    bool m_wantProbe = false;
    bool m_draining = false;
    uint64_t m_drainBefore = 0;  // entries sent before this serial hold the drain
    int m_resendOnce = -1;       // not checking: the one line asked for again
    bool m_verifySent = false;
    bool m_verifyAnswered = false;

    int m_rejectedLine = -1;
    int m_rejections = 0;
    Counters m_counters;
};

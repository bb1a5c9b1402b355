#include "printer/FlowWindow.h"

#include <algorithm>

void FlowWindow::StartPrint(int total)
{
    m_total = std::max(0, total);
    m_next = 0;
    m_expected = 0;
    m_sentEnd = 0;
    m_groupOpen = false;
    m_groupNumber = -1;
    m_groupConflict = false;
    m_groupAgreed = false;
    m_groupHasRequest = false;
    m_previousGroupNumber = -1;
    m_doubt = false;
    m_wantProbe = false;
    m_draining = false;
    m_resendOnce = -1;
    m_verifySent = false;
    m_verifyAnswered = false;
    m_rejectedLine = -1;
    m_rejections = 0;
    // Entries owed from before stay: their answers are still coming, but none
    // of them is a line of this print.
    for (Entry& e : m_entries)
        if (e.kind == Kind::Print) {
            e.kind = Kind::Command;
            --m_printLines;
        }
}

void FlowWindow::Clear()
{
    m_entries.clear();
    m_printLines = 0;
    m_bytes = 0;
    StartPrint(0);
}

bool FlowWindow::HasRoom(size_t bytes, int maxLines, size_t maxBytes) const
{
    if (m_entries.empty())
        return true;
    // A probe is five bytes the firmware answers at once: it counts against
    // the byte budget only.
    const int probes = static_cast<int>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.kind == Kind::Probe; }));
    const int lines = static_cast<int>(m_entries.size()) - probes;
    return lines < std::max(1, maxLines) && m_bytes + bytes <= maxBytes;
}

void FlowWindow::Push(Kind kind, int number, size_t bytes)
{
    m_entries.push_back({kind, number, bytes, m_serial++, false, false, false});
    m_bytes += bytes;
    if (kind == Kind::Print)
        ++m_printLines;
}

FlowWindow::Entry FlowWindow::Pop(std::deque<Entry>::iterator at)
{
    Entry e = *at;
    m_entries.erase(at);
    m_bytes -= e.bytes;
    if (e.kind == Kind::Print)
        --m_printLines;
    if (e.verify)
        m_verifyAnswered = true;
    return e;
}

FlowWindow::Entry FlowWindow::PopFront() { return Pop(m_entries.begin()); }

FlowWindow::Entry FlowWindow::PopAnswered()
{
    // A probe is answered by its report ("ok T:..."), or by the "ok" after
    // its report ("T:..." then "ok"); a plain "ok" otherwise belongs to the
    // oldest line or command, unless a damaged probe is all that is owed.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->kind != Kind::Probe || it->reported)
            return Pop(it);
    return PopFront();
}

bool FlowWindow::WantsVerification() const
{
    return m_checksNumbers && !m_verifySent && m_total > 0 && m_next >= m_total && m_expected >= m_total &&
           m_printLines == 0 && !m_groupOpen;
}

int FlowWindow::NextLine() const
{
    if (m_resendOnce >= 0)
        return m_resendOnce;
    return WantsVerification() ? m_total - 1 : m_next;
}

bool FlowWindow::MaySendPrintLine() const
{
    return !m_draining && (m_resendOnce >= 0 || m_next < m_total || WantsVerification());
}

void FlowWindow::SentPrintLine(size_t bytes)
{
    const int number = NextLine();
    const bool verify = m_resendOnce < 0 && WantsVerification();
    Push(Kind::Print, number, bytes);
    m_entries.back().repeat = number < m_sentEnd;
    if (verify) {
        m_entries.back().verify = true;
        m_verifySent = true;
    } else if (m_resendOnce >= 0) {
        m_resendOnce = -1;
    } else {
        ++m_next;
    }
    m_sentEnd = std::max(m_sentEnd, number + 1);
}

void FlowWindow::SentCommand(size_t bytes) { Push(Kind::Command, -1, bytes); }

void FlowWindow::SentProbe(size_t bytes)
{
    // One probe is owed at a time: one still owed when another goes was
    // swallowed (merged into a damaged line), and its answer never comes;
    // left owed, such probes would fill the byte budget for good.
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = it->kind == Kind::Probe ? (m_bytes -= it->bytes, m_entries.erase(it)) : it + 1;
    Push(Kind::Probe, -1, bytes);
    m_wantProbe = false;
}

bool FlowWindow::HasProbe() const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.kind == Kind::Probe; });
}

bool FlowWindow::Finished() const
{
    // Checking firmware confirms the last line on its own word: the last line
    // sent once more draws "ok" (it lacked it) or a rejection that names the
    // line after it.
    const bool confirmed = !m_checksNumbers || m_total == 0 || m_verifyAnswered;
    return m_expected >= m_total && m_printLines == 0 && !m_groupOpen && !m_draining && m_resendOnce < 0 &&
           confirmed;
}

void FlowWindow::Taken(int number)
{
    if (number < m_expected)
        return;  // known already
    m_expected = number + 1;
    if (m_rejectedLine >= 0 && m_expected > m_rejectedLine)
        m_rejections = 0;
}

void FlowWindow::OnOk()
{
    if (m_groupOpen) {
        CloseGroup(true);
    } else if (m_entries.empty()) {
        ++m_counters.strayOks;
    } else if (m_doubt) {
        ++m_counters.doubtfulOks;
        const Entry e = PopAnswered();
        // Checking firmware: the line is sent again if nothing later shows it
        // taken. Firmware that runs what it gets may have run it: it counts.
        if (e.kind == Kind::Print && !m_checksNumbers)
            Taken(e.number);
    } else {
        const Entry e = PopAnswered();
        if (e.kind == Kind::Print)
            Taken(e.number);
    }
    m_doubt = false;
    CheckDrain();
    CheckIdle();
}

void FlowWindow::OnRejectionNotice(long lastLine, bool numberMismatch)
{
    if (m_groupOpen)
        CloseGroup(true);  // the last group's "ok" never came
    m_groupOpen = true;
    m_groupNumber = lastLine >= -1 ? lastLine + 1 : -1;
    m_groupNumberMismatch = numberMismatch;
}

void FlowWindow::OnRequest(long n, bool hasNumber, bool matchesLine)
{
    if (m_groupOpen && m_groupHasRequest)
        CloseGroup(true);  // the last group's "ok" never came
    m_groupOpen = true;
    m_groupHasRequest = true;
    m_groupMatchesLine = hasNumber && matchesLine;
    if (!hasNumber)
        return;
    if (m_groupNumber < 0)
        m_groupNumber = n;
    else if (m_groupNumber == n)
        m_groupAgreed = true;
    else
        m_groupConflict = true;
}

void FlowWindow::OnNumberlessChecksum(long lastLine)
{
    if (m_groupOpen)
        CloseGroup(true);
    // No "ok" follows: the group is the notice alone, and it answers the oldest line.
    m_groupOpen = true;
    m_groupNumber = lastLine >= -1 ? lastLine + 1 : -1;
    CloseGroup(true);
    m_wantProbe = true;
    CheckDrain();
    CheckIdle();
}

void FlowWindow::CloseGroup(bool popEntry)
{
    m_groupOpen = false;
    ++m_counters.requests;
    const long n = m_groupNumber;
    const bool confirmed = m_groupAgreed || (n >= 0 && n == m_previousGroupNumber);
    const bool conflict = m_groupConflict;
    const bool numberMismatch = m_groupNumberMismatch;
    const bool matchesLine = m_groupMatchesLine;
    m_groupMatchesLine = false;
    m_groupNumber = -1;
    m_groupAgreed = false;
    m_groupConflict = false;
    m_groupHasRequest = false;
    m_groupNumberMismatch = false;
    m_previousGroupNumber = n;
    const bool believed = n >= 0 && !conflict && Believable(n, confirmed, matchesLine);
    // A probe behind the lines in flight shows at once what became of each
    // of them, so that one answer counted for the wrong line cannot stall
    // the window until the silence probe.
    if (m_checksNumbers)
        m_wantProbe = true;
    // Nothing removed: every entry owed counts as sent after the rejected line.
    uint64_t rejected = 0;
    int rejectedLine = -1;
    if (popEntry)
        rejected = RemoveRejected(believed ? static_cast<int>(n) : m_expected, numberMismatch ? n : -1, rejectedLine);
    if (!believed) {
        ++m_counters.distrusted;
        m_wantProbe = true;
        // Firmware that takes one line at a time and answers in order
        // rejected the line it answered, whatever its damaged number says.
        if (!m_checksNumbers && rejectedLine >= 0) {
            Believe(rejectedLine);
            return;
        }
        // Checking firmware refused a line, but which one is not known: no
        // line goes until what is in flight is answered, then from Expected.
        if (m_checksNumbers && !m_draining) {
            m_draining = true;
            m_drainBefore = m_serial;
            CheckDrain();
        }
        return;
    }
    // The line asked for is on its way already, behind the rejected one (a
    // copy was rejected, not the line): it will be taken, nothing goes again.
    for (const Entry& e : m_entries)
        if (e.kind == Kind::Print && e.number == n && e.serial > rejected) {
            if (m_checksNumbers)
                m_expected = static_cast<int>(n);
            ++m_counters.stale;
            return;
        }
    Believe(static_cast<int>(n));
}

uint64_t FlowWindow::RemoveRejected(int from, long notNumber, int& removed)
{
    removed = -1;
    // A firmware answers a rejected line as soon as it reads it, but the
    // lines it took before only when it gets to them: the rejected line is
    // the oldest owed from the number it asks for on, not the oldest owed,
    // unless a copy of a line sent before is older still (firmware that has
    // the line rejects the copy).
    auto pick = m_entries.end();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        // A wrong number: the line asked for is not the one rejected.
        if (it->kind != Kind::Print || it->number == notNumber)
            continue;
        if (it->number >= from || it->repeat) {
            pick = it;
            break;
        }
    }
    if (pick == m_entries.end())
        for (auto it = m_entries.begin(); it != m_entries.end() && pick == m_entries.end(); ++it)
            if (it->kind == Kind::Print && it->number != notNumber)
                pick = it;  // a line it had already, the oldest such
    if (pick == m_entries.end())
        return 0;  // answered already (its "ok" was counted for it), or a command's
    const uint64_t serial = pick->serial;
    removed = Pop(pick).number;
    return serial;
}

bool FlowWindow::Believable(long n, bool confirmed, bool matchesLine) const
{
    if (m_checksNumbers)
        return n <= m_sentEnd && (n >= m_expected || confirmed);
    if (matchesLine && n < m_sentEnd)
        return true;
    // Otherwise only a line still owed.
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [n](const Entry& e) { return e.kind == Kind::Print && e.number == n; });
}

void FlowWindow::Believe(int n)
{
    if (n < m_total) {
        m_verifySent = false;  // the firmware lacks lines: confirm again at the end
        m_verifyAnswered = false;
    }
    if (!m_checksNumbers) {
        // Only the line asked for goes again; the lines after it ran.
        ++m_counters.rewinds;
        CountRejection(n);
        if (n == m_next - 1 && m_resendOnce < 0)
            m_next = n;
        else
            m_resendOnce = n;
        return;
    }
    m_expected = n;
    if (m_draining) {
        ++m_counters.stale;  // the same rejection, seen by a line sent before the rewind
        return;
    }
    if (n >= m_next) {
        m_next = n;  // the firmware holds everything below n
        return;
    }
    ++m_counters.rewinds;
    CountRejection(n);
    if (m_entries.empty()) {
        m_next = n;
        return;
    }
    // Lines after n are on their way and will be rejected: nothing goes
    // until they are answered, then the stream starts again at Expected.
    m_draining = true;
    m_drainBefore = m_serial;
    m_wantProbe = true;
}

void FlowWindow::CountRejection(int n)
{
    if (n == m_rejectedLine) {
        ++m_rejections;
    } else {
        m_rejectedLine = n;
        m_rejections = 1;
    }
}

void FlowWindow::OnProbeAnswer(bool okIncluded)
{
    if (!HasProbe()) {
        // The answer to a command ("M105" typed or polled), nothing more.
        if (okIncluded)
            OnOk();
        return;
    }
    if (m_groupOpen)
        CloseGroup(false);  // this firmware sends its requests without "ok"
    m_doubt = false;
    while (!m_entries.empty() && m_entries.front().kind != Kind::Probe) {
        const Entry e = PopFront();
        if (e.kind != Kind::Print)
            continue;
        ++m_counters.lostLines;
        // Checking firmware: Expected stays, so the line goes again unless a
        // later answer shows it taken. Otherwise it may have run: never again.
        if (!m_checksNumbers)
            Taken(e.number);
    }
    if (!m_entries.empty()) {
        if (okIncluded)
            PopFront();  // the probe
        else
            m_entries.front().reported = true;  // its "ok" comes next
    }
    CheckDrain();
    CheckIdle();
}

void FlowWindow::OnUnknown()
{
    if (!m_entries.empty()) {
        m_doubt = true;
        m_wantProbe = true;
    }
}

void FlowWindow::CheckDrain()
{
    if (!m_draining)
        return;
    for (const Entry& e : m_entries)
        if (e.serial < m_drainBefore && e.kind != Kind::Probe)
            return;
    m_draining = false;
    m_next = m_expected;
    if (!HasProbe())
        m_wantProbe = false;
}

void FlowWindow::CheckIdle()
{
    // Checking firmware with nothing owed but lines not shown taken: they go
    // again; the firmware takes them or says it has them.
    if (m_checksNumbers && !m_draining && !m_groupOpen && m_printLines == 0 && m_next > m_expected)
        m_next = m_expected;
}

#include "printer/FlowWindow.h"

#include <algorithm>

bool FlowWindow::HasRoom(size_t bytes, int maxLines, size_t maxBytes) const
{
    if (m_bytes == 0)
        return true;
    return m_lines < std::max(1, maxLines) && m_bytes + bytes <= maxBytes;
}

void FlowWindow::Push(Kind kind, int number, size_t bytes)
{
    m_entries.push_back({kind, number, bytes, m_rewinds});
    ++m_lines;
    m_bytes += bytes;
    if (kind == Kind::Print)
        ++m_printLines;
}

void FlowWindow::SentPrintLine(int number, size_t bytes) { Push(Kind::Print, number, bytes); }
void FlowWindow::SentCommand(size_t bytes) { Push(Kind::Command, -1, bytes); }
void FlowWindow::SentProbe(size_t bytes) { Push(Kind::Probe, -1, bytes); }

void FlowWindow::Uncount(const Entry& e)
{
    m_bytes -= e.bytes;
    if (e.kind == Kind::Stale)
        return;  // its line was no longer counted
    --m_lines;
    if (e.kind == Kind::Print)
        --m_printLines;
}

FlowWindow::Entry FlowWindow::PopFront()
{
    Entry e = m_entries.front();
    m_entries.pop_front();
    Uncount(e);
    return e;
}

void FlowWindow::PopLeadingStale()
{
    while (!m_entries.empty() && m_entries.front().kind == Kind::Stale)
        PopFront();
}

int FlowWindow::OnOk()
{
    if (m_absorbOk) {
        m_absorbOk = false;
        m_absorbedSinceProbe = true;
        return -1;
    }
    // Firmware that checks line numbers never takes a stale line; an "ok" in
    // front of them means they were lost and it answers what came after.
    PopLeadingStale();
    if (m_entries.empty())
        return -1;
    const Entry e = PopFront();
    if (e.kind != Kind::Print)
        return -1;
    m_absorbedSinceProbe = false;  // answers flow again after the request
    return e.number;
}

void FlowWindow::OnRejectionNotice()
{
    if (m_absorbOk)
        okFollowsResend = false;
    m_absorbOk = false;
}

FlowWindow::Request FlowWindow::OnResend(int n, bool numberMismatch)
{
    m_absorbOk = okFollowsResend;
    if (!m_entries.empty() && m_entries.front().kind == Kind::Stale) {
        PopFront();
        return Request::Stale;
    }
    if (numberMismatch && n == m_rewoundTo && m_rewinds > 0) {
        // Not the line re-sent since: an older one, whose entry (if it still
        // has one) is the oldest from before the rewind.
        if (!m_entries.empty() && m_entries.front().kind != Kind::Probe && m_entries.front().rewind < m_rewinds)
            PopFront();
        return Request::Stale;
    }
    // The firmware holds every line below n, so those were taken (their
    // answers were lost), and so were commands in front of the rejected line.
    // The rejected line is the oldest print line owed from n on.
    while (!m_entries.empty() && m_entries.front().kind != Kind::Probe &&
           (m_entries.front().kind != Kind::Print || m_entries.front().number < n))
        PopFront();
    if (!m_entries.empty() && m_entries.front().kind == Kind::Print)
        PopFront();
    ++m_rewinds;
    m_rewoundTo = n;
    // The firmware discards everything sent after it: forget those lines, but
    // keep their place so that their own rejections are recognised, and their
    // bytes, which may still wait in the firmware's receive buffer.
    for (Entry& e : m_entries) {
        if (e.kind == Kind::Print) {
            --m_lines;
            --m_printLines;
            e.kind = Kind::Stale;
        }
    }
    return Request::Rewind;
}

int FlowWindow::OnProbeAnswered(bool okIncluded)
{
    m_absorbOk = false;
    int lowest = -1;
    while (!m_entries.empty() && m_entries.front().kind != Kind::Probe) {
        const Entry e = PopFront();
        if (e.kind == Kind::Print && (lowest < 0 || e.number < lowest))
            lowest = e.number;
    }
    // A print line owed although the last "ok" was taken as part of a request
    // and nothing was acknowledged since: that "ok" was the line's own, and
    // this firmware sends its requests without one.
    if (lowest >= 0 && m_absorbedSinceProbe)
        okFollowsResend = false;
    m_absorbedSinceProbe = false;
    if (!m_entries.empty() && okIncluded)
        PopFront();  // the probe itself
    return lowest;
}

void FlowWindow::Clear()
{
    m_entries.clear();
    m_lines = 0;
    m_printLines = 0;
    m_bytes = 0;
    m_absorbOk = false;
}

bool FlowWindow::HasProbe() const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.kind == Kind::Probe; });
}

int FlowWindow::OldestPrintLine() const
{
    int lowest = -1;
    for (const Entry& e : m_entries)
        if (e.kind == Kind::Print && (lowest < 0 || e.number < lowest))
            lowest = e.number;
    return lowest;
}

int FlowWindow::DropOwed()
{
    const int lowest = OldestPrintLine();
    Clear();
    return lowest;
}

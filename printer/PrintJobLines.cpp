/*
 * Maps wire numbers to text and program lines for two kinds of job. Added lines stay in memory and
 * are not found until Seal has indexed them. A streamed job reads its source on demand through
 * ReadUpTo into a window that starts at m_first, and Forget moves that start forward.
 */
#include "printer/PrintJobLines.h"

#include "printer/WireLine.h"

void PrintJobLines::Clear()
{
    m_lines.clear();
    m_wire.clear();
    m_source.reset();
    m_held.clear();
    m_heldProgramLine.clear();
    m_first = 0;
    m_programLinesRead = 0;
}

void PrintJobLines::Add(const std::string& line) { m_lines.push_back(line); }

void PrintJobLines::Stream(std::unique_ptr<PrintSource> source)
{
    Clear();
    m_source = std::move(source);
}

void PrintJobLines::Seal()
{
    if (m_source)
        return;
    // Built anew each time, so Seal may be called again after further lines.
    m_wire.clear();
    // An empty line still costs the firmware a round trip and a complaint.
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (!CleanLineText(m_lines[i]).empty())
            m_wire.push_back(static_cast<int>(i));
}

int PrintJobLines::Lines() const { return m_source ? m_source->Lines() : static_cast<int>(m_lines.size()); }

int PrintJobLines::Sendable() const { return m_source ? m_source->Sendable() : static_cast<int>(m_wire.size()); }

bool PrintJobLines::ReadUpTo(int n)
{
    std::string line;
    // With m_first 10 and three lines held, the window ends at 12; asking for 14 reads on until
    // two more non-empty lines are in.
    while (m_first + static_cast<int>(m_held.size()) <= n) {
        if (!m_source->Next(line))
            return false;
        const int programLine = m_programLinesRead++;
        if (CleanLineText(line).empty())
            continue;
        m_held.push_back(line);
        m_heldProgramLine.push_back(programLine);
    }
    return true;
}

const std::string* PrintJobLines::Text(int n)
{
    if (n < 0)
        return nullptr;
    if (!m_source)
        return n < static_cast<int>(m_wire.size()) ? &m_lines[m_wire[n]] : nullptr;
    if (n < m_first || !ReadUpTo(n))
        return nullptr;
    return &m_held[n - m_first];
}

int PrintJobLines::ProgramLine(int n)
{
    if (!m_source)
        return n >= 0 && n < static_cast<int>(m_wire.size()) ? m_wire[n] : Lines();
    // A line already dropped is placed at the oldest one still held.
    if (n < m_first)
        return m_heldProgramLine.empty() ? 0 : m_heldProgramLine.front();
    if (!ReadUpTo(n))
        return Lines();
    return m_heldProgramLine[n - m_first];
}

void PrintJobLines::Forget(int below)
{
    if (!m_source)
        return;
    while (m_first < below - kHistory && !m_held.empty()) {
        m_held.pop_front();
        m_heldProgramLine.pop_front();
        ++m_first;
    }
}

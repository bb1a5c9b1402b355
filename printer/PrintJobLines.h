#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "printer/PrintSource.h"

// The lines of the print under way, by their number on the wire (the lines
// that are not empty once their comment is cut, numbered from 0) and by their
// line in the program (empty lines count there). Either all in memory (lines
// added one by one) or streamed from a PrintSource, of which only the lines
// from a little below the firmware's acknowledged line to the furthest sent
// are held: a file of any size costs the same memory.
class PrintJobLines {
public:
    // How many wire lines below the acknowledged line a streamed job keeps
    // for a firmware that asks to go back.
    static constexpr int kHistory = 4096;

    void Clear();
    void Add(const std::string& line);
    void Stream(std::unique_ptr<PrintSource> source);
    // Done adding: numbers the wire lines.
    void Seal();

    bool Streamed() const { return m_source != nullptr; }
    // Lines of the program (empty ones included) and wire lines.
    int Lines() const;
    int Sendable() const;
    // The text of wire line n, or null when it is not held any more (or past the end).
    const std::string* Text(int n);
    // The program line of wire line n; Lines() from the end on.
    int ProgramLine(int n);
    // Wire lines below n will not be asked for again.
    void Forget(int below);

private:
    bool ReadUpTo(int n);

    // In memory.
    std::vector<std::string> m_lines;
    std::vector<int> m_wire;  // program line of each wire line
    // Streamed.
    std::unique_ptr<PrintSource> m_source;
    std::deque<std::string> m_held;       // wire lines m_first ...
    std::deque<int> m_heldProgramLine;
    int m_first = 0;
    int m_programLinesRead = 0;
};

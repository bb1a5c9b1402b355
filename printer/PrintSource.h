#pragma once
#include <cstdio>
#include <memory>
#include <string>

// The lines of a program to print, read once and in order, without holding
// the whole text: a file of any size is read in pieces. Lines end at CR LF,
// LF or CR; lines that begin with ';' are left out (they are neither sent nor
// counted), as is the start of the text before the line that holds its third
// character, as for the GCode in the window.
class PrintSource {
public:
    virtual ~PrintSource() = default;
    // The next line, without its line end; false at the end.
    virtual bool Next(std::string& line) = 0;
    // How many lines Next gives in all, and how many of them go on the wire
    // (not empty once their comment is cut); known before the first.
    virtual int Lines() const = 0;
    virtual int Sendable() const = 0;
};

// Opens a plain file and counts its lines in one pass. Null, with the reason
// in `error` ("Error reading file: PATH", or "Line N of PATH is longer than
// 64 KiB" with N in tooLongLine), when it cannot be printed.
std::unique_ptr<PrintSource> OpenPrintFile(const std::string& path, std::string& error, int* tooLongLine = nullptr);

// The same for a text held in memory (a snapshot of the window's GCode): the
// text is its only copy; the lines are cut from it as they are sent.
std::unique_ptr<PrintSource> TextPrintSource(std::string text);

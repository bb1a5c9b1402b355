#pragma once
#include <string>
#include <string_view>

// Every diagnostic line of the slicer, the readers and the project loader goes
// through DiagWrite. Normally it reaches standard output at once. A thread that
// works on one layer of a parallel run opens a DiagCapture first: its messages
// then collect in the capture's buffer, and the caller writes the buffers out in
// layer order, so the output reads the same whatever the thread count.
void DiagWrite(std::string_view text);
void DiagPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

class DiagCapture {
public:
    DiagCapture();
    ~DiagCapture();
    DiagCapture(const DiagCapture&) = delete;
    DiagCapture& operator=(const DiagCapture&) = delete;

    const std::string& Text() const { return m_text; }
    // Hands the collected text on to whatever was in place before this capture.
    void Flush();

private:
    std::string m_text;
    std::string* m_previous;
};

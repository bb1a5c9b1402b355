/*
 * Sends diagnostic text to the calling thread's innermost capture, or under a lock to standard
 * output. Captures nest through their saved previous pointers, so they must end in reverse order
 * on the thread that opened them.
 */
#include "common/Diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
thread_local std::string* t_capture = nullptr;
std::mutex g_stdoutMutex;

void WriteOut(std::string_view text)
{
    if (text.empty())
        return;  // a layer that said nothing costs no lock and no flush
    if (t_capture != nullptr) {
        t_capture->append(text);
        return;
    }
    std::lock_guard<std::mutex> lock(g_stdoutMutex);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}
}  // namespace

void DiagWrite(std::string_view text) { WriteOut(text); }

void DiagPrintf(const char* format, ...)
{
    char small[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args, so text of 512 characters or more is formatted again from
    // this copy.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(copy);
        return;
    }
    if (static_cast<size_t>(n) < sizeof small) {
        va_end(copy);
        WriteOut(std::string_view(small, static_cast<size_t>(n)));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, copy);
    va_end(copy);
    big.resize(static_cast<size_t>(n));
    WriteOut(big);
}

DiagCapture::DiagCapture() : m_previous(t_capture) { t_capture = &m_text; }

DiagCapture::~DiagCapture() { t_capture = m_previous; }

void DiagCapture::Flush()
{
    std::string* self = t_capture;
    // Steps aside during the write; otherwise WriteOut would append m_text to itself and the clear
    // would then lose it.
    t_capture = m_previous;
    WriteOut(m_text);
    m_text.clear();
    t_capture = self;
}

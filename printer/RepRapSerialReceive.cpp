// The receive side of the printer connection: reply lines and what each does.
#include <cstdlib>
#include <cstring>

#include "printer/PrinterTimers.h"
#include "printer/PrinterUI.h"
#include "printer/RepRapSerial.h"

namespace {
bool StartsWith(const std::string& s, const char* prefix)
{
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The line number of "Resend: 7", "Resend:N7" or "rs N7 Expected checksum 98":
// blanks and one "N" skipped, then a decimal integer. False when there is none.
bool ReadResendNumber(const std::string& text, long& number)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.size() && text[i] == 'N')
        ++i;
    const char* start = text.c_str() + i;
    char* end = nullptr;
    number = std::strtol(start, &end, 10);
    return end != start;
}
}  // namespace

void RepRapSerial::ParseReceived(const char* bytes, size_t count)
{
    m_lastReceiveTick = SteadyMilliseconds();
    m_receiveText.append(bytes, strnlen(bytes, count));

    size_t start = m_receiveText.find_first_not_of("\r\n \t");
    if (start == std::string::npos)
        start = m_receiveText.size();
    if (start < m_receiveText.size() && m_receiveText[start] == '\x01') {
        start = std::min(start + 2, m_receiveText.size());
        LogCommunication("Recieved a Ctrl character", true);
    }
    // A line ends at CR or at LF; CR LF and empty lines between replies are skipped.
    while (true) {
        while (start < m_receiveText.size() && IsLineEnd(m_receiveText[start]))
            ++start;
        size_t end = start;
        while (end < m_receiveText.size() && !IsLineEnd(m_receiveText[end]))
            ++end;
        if (end == m_receiveText.size())
            break;  // no line end yet: the rest waits for the next chunk
        Dispatch(m_receiveText.substr(start, end - start));
        start = end;
    }
    m_receiveText.erase(0, start);
}

void RepRapSerial::Dispatch(const std::string& line)
{
    bool absorb;
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        absorb = m_absorbOk;
        m_absorbOk = false;
    }
    auto parameter = [&line](size_t prefixLength) { return line.substr(prefixLength); };
    auto logWithParameter = [&](size_t prefixLength, bool isError, const char* tail = "") {
        LogCommunication("Received:" + line + " with parameter " + parameter(prefixLength) + tail, isError);
    };

    if (line == "ok") {
        EndAttempt();
        if (!absorb)  // a resend request and its "ok" answer one line, not two
            Acknowledge();
    } else if (StartsWith(line, "Echo:")) {
        EndAttempt();
        LogEcho("Echo:" + parameter(5));
    } else if (StartsWith(line, "T:")) {
        EndAttempt();
        logWithParameter(2, false);
        ShowTemperature(parameter(2));
    } else if (line == "start") {
        EndAttempt();
        LogCommunication("Received: start", false);
    } else if (StartsWith(line, "E: ")) {
        EndAttempt();
        logWithParameter(3, false);
    } else if (StartsWith(line, "ok ")) {
        EndAttempt();
        logWithParameter(3, true, "**************************************");
        // "ok T:22 @:0 B:0" is how firmware answers M105 today.
        const size_t t = line.find("T:");
        if (t != std::string::npos)
            ShowTemperature(line.substr(t + 2, line.find(' ', t) - (t + 2)));
        Acknowledge();
    } else if (StartsWith(line, "huh? ")) {
        EndAttempt();
        logWithParameter(5, true);
        Acknowledge();
    } else if (StartsWith(line, "Resend:")) {
        EndAttempt();
        logWithParameter(7, true);
        HandleResend(line, parameter(7));
    } else if (StartsWith(line, "rs ")) {
        EndAttempt();
        logWithParameter(3, true);
        HandleResend(line, parameter(3));
    } else if (StartsWith(line, "[FIRMWARE WARNING] invalid M-Code received: M")) {
        EndAttempt();
        logWithParameter(std::strlen("[FIRMWARE WARNING] invalid M-Code received: M"), true);
    } else {
        LogCommunication("Received:" + line + "\n", true);
    }
}

void RepRapSerial::Acknowledge()
{
    const Multipliers m = ReadMultipliers();
    Deferred d;
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        PopWindowLocked();
        if (m_printing)
            FillWindowLocked(m, d);
    }
    Flush(d);
}

void RepRapSerial::HandleResend(const std::string& line, const std::string& parameter)
{
    long number = 0;
    const bool isNumber = ReadResendNumber(parameter, number);
    const Multipliers m = ReadMultipliers();
    Deferred d;
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        if (!isNumber || number < 0 || number >= m_linesSentEnd) {
            ++m_stats.invalidRequests;
            d.logs.emplace_back("Ignored resend request for a line never sent: " + line, true);
        } else {
            const int n = static_cast<int>(number);
            ++m_stats.resendRequests;
            m_absorbOk = true;
            if (n == m_rewoundTo && m_staleLeft > 0) {
                // The firmware rejects every line that was in flight behind the
                // lost one and asks for the lost one each time: already rewound.
                --m_staleLeft;
                ++m_stats.staleRequests;
                PopWindowLocked();
            } else {
                ++m_stats.rewinds;
                // Everything sent before line n was answered already (the
                // firmware took up to n-1), then line n itself was refused.
                while (!m_window.empty() && (m_window.front() == kCommandEntry || m_window.front() < n))
                    PopWindowLocked();
                if (!m_window.empty() && m_window.front() == n)
                    PopWindowLocked();
                m_staleLeft = 0;
                for (int entry : m_window)
                    if (entry != kCommandEntry && entry > n)
                        ++m_staleLeft;
                m_rewoundTo = n;
                m_nextLine = n;
            }
            if (m_printing)
                FillWindowLocked(m, d);
        }
    }
    Flush(d);
}

void RepRapSerial::ShowTemperature(const std::string& text)
{
    if (text == m_currentTemp)
        return;
    m_currentTemp = text;
    m_ui.SetCurrentTemp(text);
}

// The receive side of the printer connection: reply lines and what each does.
#include <cstdlib>
#include <cstring>

#include "printer/PrinterTimers.h"
#include "printer/PrinterUI.h"
#include "printer/RepRapSerial.h"
#include "printer/WireLine.h"

namespace {
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

bool StartsWith(const std::string& s, const char* prefix)
{
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}
}  // namespace

void RepRapSerial::ParseReceived(const char* bytes, size_t count)
{
    m_lastReceiveTick = m_timers.NowMs();
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        m_probesUnanswered = 0;
    }
    m_receiveText.append(bytes, strnlen(bytes, count));
    bool dispatched = false;
    m_replyChunk = true;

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
        dispatched = true;
    }
    m_receiveText.erase(0, start);
    // Lines go out once the whole chunk is read: a second "ok" that came with
    // the first (Teacup answers a line split in two twice) then finds nothing
    // owed, instead of counting for a line sent between the two.
    m_replyChunk = false;
    if (dispatched)
        SendNextQueuedLine();
}

void RepRapSerial::Dispatch(const std::string& line)
{
    bool repaired = false;
    const Reply reply = ClassifyReply(line, &repaired);
    if (repaired)
        LogCommunication("Received a damaged reply, read as known: " + line, true);
    auto logWithParameter = [&](bool isError, const char* tail = "") {
        LogCommunication("Received:" + line + " with parameter " + reply.parameter + tail, isError);
    };
    switch (reply.kind) {
    case ReplyKind::Ok:
        break;
    case ReplyKind::Echo:
        LogEcho("Echo:" + reply.parameter);
        break;
    case ReplyKind::Temperature:
        logWithParameter(false);
        ShowTemperature(reply.parameter);
        break;
    case ReplyKind::Start:
        LogCommunication("Received: start", false);
        break;
    case ReplyKind::FirmwareError:
        logWithParameter(true);
        break;
    case ReplyKind::OkWithText: {
        // An acknowledgement with a report (the answer to every temperature
        // poll) is no error: the errors log is for what went wrong.
        logWithParameter(false);
        // "ok T:22 @:0 B:0" is how firmware answers M105 today.
        const size_t t = line.find("T:");
        if (t != std::string::npos)
            ShowTemperature(line.substr(t + 2, line.find(' ', t) - (t + 2)));
        break;
    }
    case ReplyKind::Huh:
    case ReplyKind::Resend:
    case ReplyKind::TeacupResend:
    case ReplyKind::FirmwareWarning:
        logWithParameter(true);
        break;
    case ReplyKind::FirmwareName:
        LogCommunication("Firmware: " + reply.parameter, false);
        break;
    case ReplyKind::NumberlessChecksum:
    case ReplyKind::LineNumberError:
    case ReplyKind::LineError:
    case ReplyKind::Info:
    case ReplyKind::Unknown:
        LogCommunication("Received:" + line + "\n", true);
        break;
    }
    // Every reply but an unknown line or an error tells that a firmware is there.
    switch (reply.kind) {
    case ReplyKind::NumberlessChecksum:
    case ReplyKind::LineNumberError:
    case ReplyKind::LineError:
    case ReplyKind::Info:
    case ReplyKind::Unknown: break;
    default: EndAttempt(); break;
    }
    HandleFlow(reply, line);
}

void RepRapSerial::HandleFlow(const Reply& reply, const std::string& line)
{
    const Multipliers m = ReadMultipliers();
    Deferred d;
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        const long distrustedBefore = m_window.Count().distrusted;
        switch (reply.kind) {
        case ReplyKind::Ok:
        case ReplyKind::Huh:
            m_window.OnOk();
            break;
        case ReplyKind::OkWithText:
            // "ok T:22 @:0 B:0" answers "M105": a probe's answer when one is owed.
            if (m_window.HasProbe())
                m_window.OnProbeAnswer(true);
            else
                m_window.OnOk();
            break;
        case ReplyKind::Temperature:
            // Teacup answers M105 with the report first and its "ok" after it.
            if (m_teacupStyle && m_window.HasProbe())
                m_window.OnProbeAnswer(false);
            break;
        case ReplyKind::Resend:
        case ReplyKind::TeacupResend: {
            long number = 0;
            const bool isNumber = ReadResendNumber(reply.parameter, number) && number >= 0;
            if (reply.kind == ReplyKind::TeacupResend && !m_teacupStyle) {
                // Only firmware that takes the lines after a rejected one says "rs".
                m_teacupStyle = true;
                m_window.SetChecksNumbers(false);
            }
            // "rs N7 Expected checksum 98": the checksum Teacup computed over
            // the line it got, one flipped bit (or none) from the line sent.
            bool matches = false;
            const size_t at = reply.parameter.find("Expected checksum ");
            if (reply.kind == ReplyKind::TeacupResend && isNumber && at != std::string::npos) {
                const int got = std::atoi(reply.parameter.c_str() + at + std::strlen("Expected checksum "));
                if (const std::string* text = m_job.Text(static_cast<int>(number))) {
                    const int sent = LineChecksum(MakeNumberedLine(*text, static_cast<int>(number), m.speed, m.extrusion));
                    matches = __builtin_popcount(static_cast<unsigned>((got ^ sent) & 0xff)) <= 1;
                }
            }
            m_window.OnRequest(number, isNumber, matches);
            m_lastRequestLine = line;
            break;
        }
        case ReplyKind::FirmwareName:
            IdentifyLocked(reply.parameter, d);
            break;
        case ReplyKind::LineNumberError:
        case ReplyKind::LineError: {
            long lastLine = -2;
            if (!ReadLastLine(reply.parameter, lastLine))
                lastLine = -2;
            m_window.OnRejectionNotice(lastLine, reply.kind == ReplyKind::LineNumberError);
            break;
        }
        case ReplyKind::NumberlessChecksum: {
            // A line whose number was destroyed: it draws nothing else, not
            // even an "ok".
            long lastLine = -2;
            if (!ReadLastLine(reply.parameter, lastLine))
                lastLine = -2;
            m_window.OnNumberlessChecksum(lastLine);
            break;
        }
        case ReplyKind::Unknown:
            m_window.OnUnknown();
            break;
        default:
            break;
        }
        if (m_window.Count().distrusted > distrustedBefore)
            d.logs.emplace_back("Ignored resend request: " + (m_lastRequestLine.empty() ? line : m_lastRequestLine),
                                true);
        AfterReplyLocked(d);
        if (!m_replyChunk)
            PumpLocked(m, d);
    }
    Flush(d);
}

void RepRapSerial::AfterReplyLocked(Deferred& d)
{
    if (m_printing && m_window.Rejections() >= 10)
        FailLocked("The printer rejected line " + std::to_string(m_window.RejectedLine()) + " 10 times", false, d);
}

void RepRapSerial::IdentifyLocked(const std::string& name, Deferred&)
{
    m_firmwareName = name;
    m_firmwareIdentified = true;
    if (StartsWith(name, "Teacup")) {
        // Teacup does not check line numbers and ends a line at CR and at LF alike.
        m_teacupStyle = true;
        m_window.SetChecksNumbers(false);
        m_lineEnd = "\n";
    } else if (StartsWith(name, "Sprinter")) {
        // The LF after the CR is an empty line to Sprinter, which ends a
        // comment left open by a damaged line.
        m_lineEnd = "\r\n";
    }
}

void RepRapSerial::ShowTemperature(const std::string& text)
{
    if (text == m_currentTemp)
        return;
    m_currentTemp = text;
    m_ui.SetCurrentTemp(text);
}

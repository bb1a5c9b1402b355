// The communication and echo logs of the printer connection, and the log file.
#include <ctime>

#include "printer/PrinterUI.h"
#include "printer/RepRapSerial.h"

namespace {
// 'HH:MM:SS' + kind + the text with its line ends turned into spaces + LF.
std::string LogLine(const char* kind, const std::string& text)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    std::string line = stamp;
    line += kind;
    line += text;
    for (size_t i = 8; i < line.size(); ++i)
        if (line[i] == '\r' || line[i] == '\n')
            line[i] = ' ';
    line += '\n';
    return line;
}
}  // namespace

void RepRapSerial::LogCommunication(const std::string& text, bool isError)
{
    const std::string line = LogLine(" Send >>", text);
    m_ui.AddCommunicationLog(line, isError);
    WriteLogLine(line);
}

void RepRapSerial::LogEcho(const std::string& text)
{
    const std::string line = LogLine(" Echo >>", text);
    m_ui.AddEchoLog(line);
    WriteLogLine(line);
}

void RepRapSerial::WriteLogLine(const std::string& line)
{
    bool enabled, clear;
    {
        std::lock_guard<std::mutex> lock(m_settingsLock);
        enabled = m_settings.FileLogginEnabled;
        clear = m_settings.ClearLogfilesWhenPrintStarts;
    }
    std::lock_guard<std::mutex> lock(m_logLock);
    if (!enabled)
        return;
    if (!m_logFile) {
        m_logFile = std::fopen(logFilePath.c_str(), clear ? "w" : "a");
        if (!m_logFile)
            return;  // an unwritable folder costs the file, not the print
    }
    std::fwrite(line.data(), 1, line.size(), m_logFile);
}

void RepRapSerial::FlushLog()
{
    std::lock_guard<std::mutex> lock(m_logLock);
    if (m_logFile)
        std::fflush(m_logFile);
}

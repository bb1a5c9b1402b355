#pragma once
// The printer connection as the program assembles it, with a UI that keeps
// every log line and alert for the test to read.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "RecordingAlerts.h"
#include "common/Alerts.h"
#include "common/TextBuffer.h"
#include "printer/PrinterControl.h"
#include "printer/PrinterTimers.h"
#include "printer/PrinterUI.h"
#include "printer/RepRapSerial.h"
#include "process/ProcessController.h"

class RecordingUI : public ConsolePrinterUI {
public:
    RecordingUI() : ConsolePrinterUI(nullptr) {}
    void AddCommunicationLog(const std::string& line, bool isError) override
    {
        std::lock_guard<std::mutex> lock(m_logLock);
        m_log.push_back(line);
        if (isError)
            m_errors.push_back(line);
    }
    void AddEchoLog(const std::string& line) override
    {
        std::lock_guard<std::mutex> lock(m_logLock);
        m_echo.push_back(line);
    }
    void SetCurrentTemp(const std::string& text) override
    {
        ConsolePrinterUI::SetCurrentTemp(text);
        std::lock_guard<std::mutex> lock(m_logLock);
        ++m_tempUpdates;
    }
    std::vector<std::string> Log() const { std::lock_guard<std::mutex> l(m_logLock); return m_log; }
    std::vector<std::string> Errors() const { std::lock_guard<std::mutex> l(m_logLock); return m_errors; }
    std::vector<std::string> Echo() const { std::lock_guard<std::mutex> l(m_logLock); return m_echo; }
    int TempUpdates() const { std::lock_guard<std::mutex> l(m_logLock); return m_tempUpdates; }
    void ClearLogs()
    {
        std::lock_guard<std::mutex> l(m_logLock);
        m_log.clear();
        m_errors.clear();
        m_echo.clear();
    }
    // The log texts after the time stamp and " Send >>", e.g. "Sending:M105 ".
    std::vector<std::string> Texts(const std::string& prefix = "") const
    {
        std::vector<std::string> out;
        for (const std::string& line : Log()) {
            std::string text = line.substr(16, line.size() - 17);
            if (text.compare(0, prefix.size(), prefix) == 0)
                out.push_back(text);
        }
        return out;
    }
    // The raw commands handed to the channel, without "Sending:" and the line end.
    std::vector<std::string> RawSent() const
    {
        std::vector<std::string> out;
        for (std::string text : Texts("Sending:"))
            out.push_back(text.substr(8, text.size() - 9));
        return out;
    }
    bool LogHas(const std::string& part) const
    {
        for (const std::string& line : Log())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

private:
    mutable std::mutex m_logLock;
    std::vector<std::string> m_log, m_errors, m_echo;
    int m_tempUpdates = 0;
};

struct PrinterRig {
    explicit PrinterRig(bool manualClock = false)
        : timers(manualClock), serial(settings, ui, timers), control(settings, serial, ui, result)
    {
        settings.FileLogginEnabled = false;
    }
    // Connects without waiting for a reply.
    bool ConnectDirect(const std::string& port, int window = 4)
    {
        serial.validateConnection = false;
        serial.receivingBufferSize = window;
        serial.OpenConnection(port, 115200);
        return serial.IsConnected();
    }
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 30000)
    {
        return timers.RunUntil(done, timeoutMs);
    }

    ProcessController settings;
    RecordingUI ui;
    TimerLoop timers;
    PlainTextBuffer result;
    RepRapSerial serial;
    PrinterControl control;
};

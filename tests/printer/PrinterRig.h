#pragma once
// The printer connection as the program assembles it, with a UI that keeps
// every log line and alert for the test to read.
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FakeChannel.h"
#include "RecordingAlerts.h"
#include "common/Alerts.h"
#include "common/TextBuffer.h"
#include "printer/PrinterControl.h"
#include "printer/PrinterTimers.h"
#include "printer/PrinterUI.h"
#include "printer/RepRapSerial.h"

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

// The connection, its controls and a recording UI. Over a real port (a pty)
// with the real clock, or, given a firmware, over FakeChannels at the manual
// clock, where RunUntil jumps time forward instead of waiting.
struct PrinterRig {
    PrinterRig() : PrinterRig(false, nullptr) {}
    explicit PrinterRig(bool manualClock) : PrinterRig(manualClock, nullptr) {}
    explicit PrinterRig(std::shared_ptr<FakeFirmware> fake) : PrinterRig(true, std::move(fake)) {}

    static PrinterSettings QuietSettings()
    {
        PrinterSettings s;
        s.FileLogginEnabled = false;
        return s;
    }
    void Configure(const std::function<void(PrinterSettings&)>& change)
    {
        PrinterSettings s = serial.Settings();
        change(s);
        serial.SetSettings(s);
    }
    // Connects without waiting for a reply.
    bool ConnectDirect(const std::string& port, int window = 4)
    {
        serial.validateConnection = false;
        serial.receivingBufferSize = window;
        serial.OpenConnection(port, 115200);
        wireRead = 0;
        return serial.IsConnected();
    }
    // A fake rig connected to a firmware that says nothing by itself, with the
    // answer to "M115" fed and the wire read so far: the test plays the firmware.
    bool ConnectScripted(int window = 4)
    {
        if (!ConnectDirect("fake", window))
            return false;
        serial.receivingBufferBytes = 1 << 20;  // only the line window counts
        Feed("ok\r\n");
        SkipWire();
        return true;
    }
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 30000)
    {
        return timers.RunUntil(done, timeoutMs, firmware ? 1 : 10);
    }
    // The fake channel of the current connection (fake rigs only).
    FakeChannel& Channel() { return *channels.latest; }
    void Feed(const std::string& text) { serial.ParseReceived(text.data(), text.size()); }
    // The next whole line the host handed to the fake channel, without its
    // line end; "" when there is none.
    std::string NextWireLine()
    {
        const std::string& wire = Channel().written;
        const size_t end = wire.find_first_of("\r\n", wireRead);
        if (end == std::string::npos)
            return "";
        std::string line = wire.substr(wireRead, end - wireRead);
        wireRead = std::min(wire.size(), wire.find_first_not_of("\r\n", end));
        return line;
    }
    // Nothing was handed to the channel since the last line read.
    bool WireQuiet() { return wireRead >= Channel().written.size(); }
    void SkipWire() { wireRead = Channel().written.size(); }
    size_t wireRead = 0;

    std::shared_ptr<FakeFirmware> firmware;
    TimerLoop timers;
    FakeChannelFactory channels;
    RecordingUI ui;
    PlainTextBuffer result;
    RepRapSerial serial;
    PrinterControl control;

private:
    PrinterRig(bool manualClock, std::shared_ptr<FakeFirmware> fake)
        : firmware(std::move(fake)),
          timers(manualClock),
          channels{firmware, &timers, nullptr, {}},
          serial(QuietSettings(), ui, timers, firmware ? channels.Make() : SerialChannelFactory{}),
          control(serial, ui, result, timers)
    {
    }
};

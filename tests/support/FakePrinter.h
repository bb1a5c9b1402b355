#pragma once
// A FakeFirmware on the far side of a pty, in real time, for the tests that
// run the real serial channel. Replies can leave in random pieces, the port
// can go away.
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FakeFirmware.h"
#include "PtyPair.h"

struct FakePrinterOptions : FakeFirmwareOptions {
    bool splitReplies = false;  // replies leave in random pieces
};

class FakePrinter {
public:
    explicit FakePrinter(FakePrinterOptions options = {});
    ~FakePrinter();

    const std::string& PortName() const { return m_pty.SlavePath(); }
    FakeFirmware& Firmware() { return m_firmware; }
    FakeFirmware::Counts GetCounts() const { return m_firmware.GetCounts(); }
    std::vector<std::pair<long, std::string>> Executed() const { return m_firmware.Executed(); }
    std::vector<std::string> RawCommands() const { return m_firmware.RawCommands(); }
    bool WaitForExecuted(size_t count, int timeoutMs) const { return m_firmware.WaitForExecuted(count, timeoutMs); }
    void ClosePort();

private:
    void Run();
    void Reply(const std::string& text);

    FakePrinterOptions m_options;
    FakeFirmware m_firmware;
    PtyPair m_pty;
    std::mt19937 m_random;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_closed{false};
    std::thread m_thread;
};

// Feeds arbitrary bytes to the printer connection's reply parser, in chunks
// as the serial line delivers them, during a print: whatever the firmware
// says, the print never runs before its first line or past its last. The
// connection talks through a channel that swallows what is sent, so no port
// and no other thread take part.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "printer/PrinterSettings.h"
#include "printer/PrinterTimers.h"
#include "printer/PrinterUI.h"
#include "printer/RepRapSerial.h"
#include "printer/SerialChannel.h"

namespace {

class SwallowingChannel : public SerialChannel {
public:
    void Open(const std::string&, unsigned) override { m_open = true; }
    void Close() override { m_open = false; }
    bool IsOpen() const override { return m_open; }
    bool HasError() const override { return false; }
    void WriteString(const std::string&) override {}

private:
    bool m_open = false;
};

PrinterSettings QuietSettings()
{
    PrinterSettings settings;
    settings.FileLogginEnabled = false;
    settings.ValidateConnection = false;
    return settings;
}

struct Connection {
    Connection()
        : serial(QuietSettings(), ui, timers,
                 [](SerialReceiver) { return std::make_unique<SwallowingChannel>(); })
    {
        serial.validateConnection = false;
        serial.OpenConnection("fuzzed-printer", 115200);
        timers.AdvanceTo(100);
        if (!serial.IsConnected())
            __builtin_trap();
    }
    ConsolePrinterUI ui{nullptr};
    TimerLoop timers{true};
    RepRapSerial serial;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Connection connection;
    RepRapSerial& serial = connection.serial;
    serial.ResetPrint();
    constexpr int kLines = 20;
    for (int i = 0; i < kLines; ++i)
        serial.QueueLine("G1 X" + std::to_string(i));
    serial.BeginPrint();

    // The first byte of each chunk is its length.
    size_t at = 0;
    while (at < size) {
        const size_t length = std::min<size_t>(data[at] % 64, size - at - 1);
        ++at;
        serial.ParseReceived(reinterpret_cast<const char*>(data + at), length);
        at += length;
        const int next = serial.NextLine();
        if (next < 0 || next > kLines)
            __builtin_trap();
    }
    return 0;
}

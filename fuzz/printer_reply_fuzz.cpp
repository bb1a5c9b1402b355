// Feeds arbitrary bytes to the printer connection's reply parser, in chunks
// as the serial line delivers them, during a print over a pseudo-terminal:
// whatever the firmware says, the print never runs before its first line or
// past its last.
#include <cstddef>
#include <cstdint>
#include <string>

#include "PtyPair.h"
#include "printer/PrinterTimers.h"
#include "printer/PrinterUI.h"
#include "printer/RepRapSerial.h"
#include "process/ProcessController.h"

namespace {
struct Connection {
    Connection() : serial(settings, ui, timers)
    {
        settings.FileLogginEnabled = false;
        serial.validateConnection = false;
        serial.receivingBufferSize = 4;
        serial.OpenConnection(peer.SlavePath(), 115200);
        if (!serial.IsConnected())
            __builtin_trap();
    }
    PtyPair peer;
    ProcessController settings;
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
        connection.peer.ReadFor(0);  // keep the terminal from filling up
    }
    return 0;
}

// A host that only presses buttons: connects to PORT, starts a slow Z move
// and, while the firmware is busy with it, presses the jog buttons twelve
// times (Y -1, Z +1, X -0.1 in turn), as a user does, then waits until the
// firmware has answered every command. Prints each command it queued on
// standard output, one a line, and exits 0, or 1 when the printer did not
// answer them all within the time.
//
//   manual_host PORT [SECONDS]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/TextBuffer.h"
#include "printer/PrinterControl.h"
#include "printer/PrinterTimers.h"
#include "printer/PrinterUI.h"
#include "printer/RepRapSerial.h"

namespace {
// Keeps every line the connection puts on the wire as a manual command.
class SendingUI : public ConsolePrinterUI {
public:
    SendingUI() : ConsolePrinterUI(nullptr) {}
    void AddCommunicationLog(const std::string& line, bool isError) override
    {
        const size_t at = line.find("Sending:");
        if (at != std::string::npos && !isError) {
            std::string text = line.substr(at + 8);
            while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
                text.pop_back();
            std::printf("%s\n", text.c_str());
            std::fflush(stdout);
        }
    }
};
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: manual_host PORT [SECONDS]\n");
        return 2;
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
    PrinterSettings settings;
    settings.FileLogginEnabled = false;
    settings.TempReadingEnabled = false;
    SendingUI ui;
    ui.SetTemperatureEnabled(false);
    TimerLoop timers;
    PlainTextBuffer result;
    RepRapSerial serial(settings, ui, timers);
    PrinterControl control(serial, ui, result, timers);
    serial.OpenConnection(argv[1], 115200);
    if (!timers.RunUntil([&] { return !serial.IsConnecting(); }, 20000) || !serial.IsConnected()) {
        std::fprintf(stderr, "manual_host: no connection on %s\n", argv[1]);
        return 1;
    }
    timers.RunUntil([&] { return serial.FirmwareIdentified(); }, 3000);
    auto settled = [&] { return serial.ManualWaiting() == 0 && serial.Stats().manualSent > 0; };
    control.Goto("Z", 5);  // 5 mm at the slowest Z speed: seconds of motion
    const char* axes[] = {"Y", "Z", "X"};
    const float steps[] = {-1.0f, 1.0f, -0.1f};
    for (int press = 0; press < 12; ++press)
        control.Move(axes[press % 3], steps[press % 3]);
    std::fprintf(stderr, "manual_host: %d commands waiting after the presses\n", serial.ManualWaiting());
    const bool done = timers.RunUntil(settled, seconds * 1000);
    // The last one's answer, too.
    timers.RunUntil([] { return false; }, 1500);
    std::fprintf(stderr, "manual_host: %ld sent, %ld refused\n", serial.Stats().manualSent, serial.Stats().manualRefused);
    serial.CloseConnection(/*sendPowerOff=*/false);
    return done ? 0 : 1;
}

#include "app/HeadlessPrint.h"

#include <csignal>

#include "app/AppController.h"
#include "printer/PrintSource.h"

namespace {
// Set by the signal handler; a signal handler can reach nothing else.
volatile std::sig_atomic_t g_stopSignal = 0;

void OnStopSignal(int signal) { g_stopSignal = signal; }

// Catches the signals that stop a print for the length of the print and puts
// the old handlers back.
class StopSignalGuard {
public:
    StopSignalGuard()
    {
        g_stopSignal = 0;
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < kCount; ++i)
            sigaction(kSignals[i], &action, &m_previous[i]);
    }
    ~StopSignalGuard()
    {
        for (int i = 0; i < kCount; ++i)
            sigaction(kSignals[i], &m_previous[i], nullptr);
    }
    bool Stopped() const { return g_stopSignal != 0; }
    // A shell's code for death by the signal: 128 + its number.
    int ExitCode() const
    {
        switch (g_stopSignal) {
        case SIGHUP: return kPrintHangUp;
        case SIGTERM: return kPrintTerminated;
        default: return kPrintInterrupted;
        }
    }

private:
    static constexpr int kCount = 3;
    static constexpr int kSignals[kCount] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction m_previous[kCount] {};
};

}  // namespace

int RunHeadlessPrint(AppController& controller, TimerLoop& timers, const HeadlessPrintOptions& options)
{
    FILE* err = options.progressStream;
    auto say = [err](const std::string& text) {
        if (err) {
            std::fprintf(err, "%s\n", text.c_str());
            std::fflush(err);
        }
    };
    if (options.port.empty()) {
        say("--print needs the printer's port: --port PORT");
        return kPrintUsage;
    }
    if (!options.settingsFile.empty() && !controller.process.LoadXML(options.settingsFile))
        say("Could not read all of the settings file " + options.settingsFile +
            "; what it lacks has its default value");
    controller.UpdatePrinterSettings();
    // Read as it prints, in pieces: a file of any size costs the same memory.
    std::string error;
    std::unique_ptr<PrintSource> program = OpenPrintFile(options.gcodeFile, error);
    if (!program) {
        say(error);
        return kPrintFileUnreadable;
    }

    StopSignalGuard stop;
    RepRapSerial& serial = controller.Serial();
    PrinterControl& control = controller.Printer();

    const int speed = options.speed > 0 ? options.speed : controller.process.m_iSerialSpeed;
    serial.OpenConnection(options.port, speed);
    timers.RunUntil([&] { return stop.Stopped() || !serial.IsConnecting(); }, 60000);
    if (stop.Stopped()) {
        serial.CloseConnection();
        return stop.ExitCode();
    }
    if (!serial.IsConnected()) {
        say("Could not connect to the printer on " + options.port + " at " + std::to_string(speed) + " baud");
        serial.CloseConnection();
        return kPrintConnectionFailed;
    }
    // Its name tells how many lines it may be sent ahead.
    timers.RunUntil([&] { return stop.Stopped() || serial.FirmwareIdentified() || !serial.CheckChannel(); }, 1500);

    const long finishedBefore = serial.Stats().printsFinished;
    if (!control.BeginPrintJob(std::move(program))) {
        serial.CloseConnection();
        return kPrintFileUnreadable;
    }
    const int total = serial.QueuedLines();
    uint64_t lastReport = timers.Now();
    while (true) {
        auto finished = [&] { return serial.Stats().printsFinished > finishedBefore; };
        timers.RunUntil([&] {
            return stop.Stopped() || finished() || !serial.PrintFailure().empty() || !serial.CheckChannel();
        }, 1000);
        if (finished()) {
            say("Print done");
            // No power-off: the firmware is still working through its queue.
            serial.CloseConnection(/*sendPowerOff=*/false);
            return kPrintDone;
        }
        const std::string failure = serial.PrintFailure();
        if (!failure.empty()) {
            say(failure);
            // A firmware that stopped answering hears no power-off either;
            // one that keeps rejecting a line is still there to take it.
            serial.CloseConnection(/*sendPowerOff=*/!serial.Stats().silentFailure);
            return kPrintConnectionLost;
        }
        if (stop.Stopped()) {
            control.PausePrintJob();
            say("Interrupted: printing stopped at line " + std::to_string(serial.NextLine()));
            serial.CloseConnection();
            return stop.ExitCode();
        }
        if (!serial.IsConnected()) {
            say("Connection to the printer lost at line " + std::to_string(serial.NextLine()));
            serial.CloseConnection();
            return kPrintConnectionLost;
        }
        const uint64_t now = timers.Now();
        if (now - lastReport >= 1000 && total > 0 && err) {
            lastReport = now;
            const int line = serial.NextLine();
            std::fprintf(err, "Printing: %d%%, line %d of %d\n", static_cast<int>(100.0 * line / total), line, total);
            std::fflush(err);
        }
    }
}

/*
 * Runs one print from the command line on the calling thread and turns its outcome into an exit
 * code. The port name and the GCode file are checked before anything is opened, so those errors
 * never reach the printer. After that TimerLoop runs while the code waits, first for the
 * connection and then for the end of the print, and each wait also ends on Ctrl-C.
 */
#include "printer/HeadlessPrint.h"

#include <csignal>
#include <fstream>
#include <sstream>

#include "common/TextBuffer.h"
#include "printer/PrinterControl.h"
#include "printer/PrinterTimers.h"
#include "printer/PrinterUI.h"
#include "printer/RepRapSerial.h"
#include "process/ProcessController.h"

namespace {
// Set by the Ctrl-C handler; a signal handler can reach nothing else.
volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) { g_interrupted = 1; }

// Catches Ctrl-C for the length of the print and puts the old handler back.
class InterruptGuard {
public:
    InterruptGuard()
    {
        // Clears a Ctrl-C left over from an earlier run, which would otherwise cancel this one at
        // once.
        g_interrupted = 0;
        // Zeroed, so sa_flags lacks SA_RESTART and a blocking call the signal interrupts may
        // return early.
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_previous);
    }
    ~InterruptGuard() { sigaction(SIGINT, &m_previous, nullptr); }
    bool Interrupted() const { return g_interrupted != 0; }

private:
    struct sigaction m_previous {};
};

bool ReadWholeFile(const std::string& path, std::string& text)
{
    // Binary mode keeps line ends as they are; an empty file counts as read and gives an empty
    // text.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        return false;
    text = content.str();
    return true;
}

void ReportProgress(FILE* out, const ConsolePrinterUI::State& state, int line)
{
    if (!out || state.progressMaximum <= 0)
        return;
    const int percent = static_cast<int>(100.0 * line / state.progressMaximum);
    std::fprintf(out, "Printing: %d%%, line %d of %d, %s\n", percent, line, state.progressMaximum,
                 state.progressLabel.c_str());
    std::fflush(out);
}
}  // namespace

int RunHeadlessPrint(ProcessController& settings, const HeadlessPrintOptions& options)
{
    FILE* err = options.progressStream;
    auto say = [err](const std::string& text) {
        if (err)
            std::fprintf(err, "%s\n", text.c_str());
    };
    if (options.port.empty()) {
        say("--print needs the printer's port: --port PORT");
        return kPrintUsage;
    }
    if (!options.settingsFile.empty() && !settings.LoadXML(options.settingsFile))
        say("Could not read all of the settings file " + options.settingsFile +
            "; what it lacks has its default value");
    std::string program;
    if (!ReadWholeFile(options.gcodeFile, program)) {
        say("Error reading file: " + options.gcodeFile);
        return kPrintFileUnreadable;
    }

    // Declared before the connection objects and so destroyed after them: Ctrl-C stays caught
    // while they are torn down.
    InterruptGuard interrupt;
    ConsolePrinterUI ui(options.logStream);
    ui.SetTemperatureEnabled(settings.TempReadingEnabled);
    TimerLoop timers;
    RepRapSerial serial(settings, ui, timers);
    serial.validateConnection = settings.ValidateConnection;
    serial.receivingBufferSize = settings.ReceivingBufferSize;
    PlainTextBuffer result(std::move(program));
    PrinterControl control(settings, serial, ui, result);

    const int speed = options.speed > 0 ? options.speed : settings.m_iSerialSpeed;
    serial.OpenConnection(options.port, speed);
    timers.RunUntil([&] { return interrupt.Interrupted() || !serial.IsConnecting(); }, 60000);
    if (interrupt.Interrupted()) {
        serial.CloseConnection();
        return kPrintInterrupted;
    }
    // Also reached when the wait hit its limit with the attempt still running, which is why the
    // connection is closed here too.
    if (!serial.IsConnected()) {
        say("Could not connect to the printer on " + options.port + " at " + std::to_string(speed) + " baud");
        serial.CloseConnection();
        return kPrintConnectionFailed;
    }

    control.BeginPrintJob();
    uint64_t lastReport = 0;
    while (true) {
        timers.RunUntil([&] {
            return interrupt.Interrupted() || serial.Stats().printsFinished > 0 || !serial.CheckChannel();
        }, 1000);
        // Tested before the interrupt and the lost connection, so a print that finished counts as
        // done even if either happens at the same moment.
        if (serial.Stats().printsFinished > 0) {
            say("Print done");
            // No power-off: the firmware is still working through its queue.
            serial.CloseConnection(/*sendPowerOff=*/false);
            return kPrintDone;
        }
        if (interrupt.Interrupted()) {
            // Pausing comes first, before the line number is read for the message.
            control.PausePrintJob();
            say("Interrupted: printing stopped at line " + std::to_string(serial.NextLine()));
            serial.CloseConnection();
            return kPrintInterrupted;
        }
        if (!serial.IsConnected()) {
            say("Connection to the printer lost at line " + std::to_string(serial.NextLine()));
            serial.CloseConnection();
            return kPrintConnectionLost;
        }
        const uint64_t now = SteadyMilliseconds();
        // The wait can end early, so the clock decides whether a report is due.
        if (now - lastReport >= 1000) {
            lastReport = now;
            ReportProgress(err, ui.Snapshot(), serial.NextLine());
        }
    }
}

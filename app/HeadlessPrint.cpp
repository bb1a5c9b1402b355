/*
 * Prints one GCode file without a window and returns the exit code that tells how it went. The
 * file and a resume request are checked before the serial port is opened; then the connection is
 * made, the job is begun, and a loop runs the timers until the print finishes, fails, is stopped
 * by a signal or loses its connection. The signal handler only sets a flag, which the waits test,
 * so closing the port and the journal happens in normal code.
 */
#include "app/HeadlessPrint.h"

#include <sys/stat.h>

#include <csignal>
#include <ctime>
#include <fstream>
#include <sstream>

#include "app/AppController.h"
#include "common/NumberFormat.h"
#include "printer/ResumePlan.h"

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
        // A signal left from an earlier print must not stop this one.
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

// Only a plain file: a folder reads as nothing, a device never ends.
bool ReadWholeFile(const std::string& path, std::string& text)
{
    struct stat info {};
    // The type is checked before opening, because opening a named pipe can already block.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    // An empty file sets the fail bit of `content`, not the bad bit of `in`, so it counts as read,
    // with empty text.
    if (in.bad())
        return false;
    text = content.str();
    return true;
}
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
    std::string program;
    if (!ReadWholeFile(options.gcodeFile, program)) {
        say("Error reading file: " + options.gcodeFile);
        return kPrintFileUnreadable;
    }
    if (const int tooLong = LongLineNumber(program)) {
        say("Line " + std::to_string(tooLong) + " of " + options.gcodeFile + " is longer than 64 KiB");
        return kPrintFileUnreadable;
    }

    PrinterControl& control = controller.Printer();
    // The job must be set first, since it settles which journal JournalFile names for the resume
    // check.
    control.SetJob(options.gcodeFile, options.journalFile);
    ResumeChoice resume;
    if (options.resume) {
        // All checked before the port is touched.
        resume = ChooseResume(options.gcodeFile, program, IndexLayers(program),
                              ReadJournal(control.JournalFile()), options.fromLayer);
        if (resume.problem != ResumeChoice::Problem::None) {
            say(resume.message);
            // A layer out of range comes from the command line and gets the usage code; the other
            // problems share the code of an unreadable file.
            return resume.problem == ResumeChoice::Problem::LayerOutOfRange ? kPrintUsage : kPrintFileUnreadable;
        }
    }

    // From here on the caught signals only set the flag, and each return below puts the old
    // handlers back through the destructor. Until this point they keep their former effect.
    StopSignalGuard stop;
    RepRapSerial& serial = controller.Serial();
    // The print controls were built on this text buffer, so the program has to be in it before the
    // job begins.
    controller.Result().SetText(program);

    const int speed = options.speed > 0 ? options.speed : controller.process.m_iSerialSpeed;
    serial.OpenConnection(options.port, speed);
    // The wait ends on a signal or once the attempt is over, whether it worked or not; if the
    // limit runs out, IsConnected below decides.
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

    // The count may already hold earlier prints, so this one is done when the count exceeds the
    // value taken here.
    const long finishedBefore = serial.Stats().printsFinished;
    if (options.resume)
        say("Resuming " + options.gcodeFile + " from layer " + std::to_string(resume.layer.number) + " of " +
            std::to_string(resume.layerCount) + " (z = " + FormatFloat(resume.layer.z) + " mm), line " +
            std::to_string(resume.layer.line + 1) + " of the file");
    if (!(options.resume ? control.BeginResumeJob(resume) : control.BeginPrintJob())) {
        serial.CloseConnection();
        return kPrintFileUnreadable;
    }
    if (!control.JournalProblem().empty())
        say(control.JournalProblem());
    const int total = serial.QueuedLines();
    uint64_t lastReport = timers.Now();
    while (true) {
        auto finished = [&] { return serial.Stats().printsFinished > finishedBefore; };
        // Returns on any of the four ends, else when the limit runs out, so that the loop can
        // report progress.
        timers.RunUntil([&] {
            return stop.Stopped() || finished() || !serial.PrintFailure().empty() || !serial.CheckChannel();
        }, 1000);
        // The order of these checks decides the exit code: a print that finished just as a signal
        // came in still counts as done, and a reported failure goes before a signal or a lost
        // connection.
        if (finished()) {
            control.StopJournal();
            say("Print done");
            // No power-off: the firmware is still working through its queue.
            serial.CloseConnection(/*sendPowerOff=*/false);
            return kPrintDone;
        }
        const std::string failure = serial.PrintFailure();
        if (!failure.empty()) {
            control.StopJournal();
            say(failure);
            // A firmware that stopped answering hears no power-off either;
            // one that keeps rejecting a line is still there to take it.
            serial.CloseConnection(/*sendPowerOff=*/!serial.Stats().silentFailure);
            return kPrintConnectionLost;
        }
        if (stop.Stopped()) {
            control.StopJournal();
            // The print is paused before NextLine is read for the message.
            control.PausePrintJob();
            say("Interrupted: printing stopped at line " + std::to_string(serial.NextLine()));
            serial.CloseConnection();
            return stop.ExitCode();
        }
        if (!serial.IsConnected()) {
            control.StopJournal();
            say("Connection to the printer lost at line " + std::to_string(serial.NextLine()));
            serial.CloseConnection();
            return kPrintConnectionLost;
        }
        const uint64_t now = timers.Now();
        if (now - lastReport >= 1000 && total > 0 && err) {
            lastReport = now;
            const int line = serial.NextLine();
            const PrintTimes times = serial.PrintTimesNow();
            const std::string timeText =
                times.known ? ", " + PrintTimesText(times, static_cast<double>(std::time(nullptr))) : "";
            std::fprintf(err, "Printing: %d%%, line %d of %d%s\n", static_cast<int>(100.0 * line / total), line, total,
                         timeText.c_str());
            std::fflush(err);
        }
    }
}

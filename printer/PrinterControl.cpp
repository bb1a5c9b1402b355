/*
 * Turns the GCode result text into a print over the serial connection, and button presses into raw
 * firmware lines. Each start, whether direct, after a wait for the connection or as a resume, ends
 * in StartPrint, which checks the text, queues it line by line, starts the sending and only then
 * opens the journal. Waiting is a chain of one-shot timers, each carrying the generation number of
 * its wait, so a wait is given up by changing m_waitGeneration. Button labels are set here at each
 * change of the print's state.
 */
#include "printer/PrinterControl.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "common/Alerts.h"
#include "common/NumberFormat.h"
#include "common/TextBuffer.h"
#include "printer/JournalRecorder.h"
#include "printer/PrinterTimers.h"
#include "printer/PrinterUI.h"
#include "printer/RepRapSerial.h"
#include "printer/ResumePlan.h"
#include "printer/SerialPorts.h"

namespace {
// How long a print waiting for its connection gives the firmware to name itself.
constexpr uint64_t kIdentifyMs = 1500;
constexpr double kConnectionPollSeconds = 0.05;
}  // namespace

// The number (from 1) of the first line longer than kLongestPrintLine, or 0.
int LongLineNumber(const std::string& text)
{
    // Walks the text by the same line ends as StartPrint, so CR LF counts once: in "a\r\nb" the
    // second line starts at 3 and has number 2. The length leaves out the line end, and exactly
    // kLongestPrintLine characters still pass.
    int number = 1;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        if (end - start > kLongestPrintLine)
            return number;
        // The end of the text must stop the loop here, since a last line without a line end has
        // nothing to step over.
        if (end == text.size())
            break;
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        ++number;
    }
    return 0;
}

PrinterControl::PrinterControl(RepRapSerial& serial, PrinterUI& ui, TextBuffer& result, PrinterTimers& timers)
    : m_serial(serial), m_ui(ui), m_result(result), m_timers(timers),
      m_alive(std::make_shared<PrinterControl*>(this))
{
    // The handler holds a bare `this`, so it must be taken back before this object goes; the
    // destructor does that first.
    m_serial.SetPrintFinishedHandler([this] { FinishPrintJob(); });
}

PrinterControl::~PrinterControl()
{
    m_serial.SetPrintFinishedHandler(nullptr);
    StopJournal();
}

void PrinterControl::SetConnection(bool on)
{
    m_ui.SetConnectButtons(true);
    if (on) {
        const PrinterSettings s = m_serial.Settings();
        m_serial.OpenConnection(s.m_sPortName, s.m_iSerialSpeed);
    } else {
        // Ends a pending wait: its next tick carries a generation that no longer matches and
        // returns without starting a print.
        m_waitGeneration = 0;
        m_serial.CloseConnection();
    }
}

// Prints at once only when the firmware has already named itself. A link that is open but not yet
// identified, or an attempt already under way, goes to the timer wait without a second
// OpenConnection.
PrinterControl::Start PrinterControl::ConnectAndPrint()
{
    if (m_serial.IsPrinting() || WaitingToPrint()) {
        ShowAlert("Already printing.\nCannot start printing");
        return Start::Refused;
    }
    if (m_serial.IsConnected() && m_serial.FirmwareIdentified())
        return BeginPrintJob() ? Start::Printing : Start::Refused;
    if (!m_serial.IsConnected() && !m_serial.IsConnecting()) {
        const PrinterSettings s = m_serial.Settings();
        m_serial.OpenConnection(s.m_sPortName, s.m_iSerialSpeed);
        // OpenConnection may have failed at once, leaving neither an attempt nor a connection to
        // wait for.
        if (!m_serial.IsConnecting() && !m_serial.IsConnected()) {
            BeginPrintJob();  // says why: not connected
            return Start::Refused;
        }
    }
    // The timers and events keep running while the attempt goes on.
    const uint64_t generation = ++m_waits;
    // The counter is raised before use, so a wait never gets 0, the value that means none is
    // pending.
    m_waitGeneration = generation;
    // A started timer cannot be cancelled, so it holds only a weak pointer: once the controller is
    // destroyed, lock() gives null and the callback does nothing.
    std::weak_ptr<PrinterControl*> alive = m_alive;
    m_timers.Start(0, [alive, generation] {
        if (auto self = alive.lock())
            (*self)->WaitForConnectionTick(generation);
    });
    return Start::WaitingForConnection;
}

void PrinterControl::WaitForConnectionTick(uint64_t generation)
{
    if (generation != m_waitGeneration)
        return;  // given up, or a newer wait runs
    const bool connected = m_serial.IsConnected();
    // Firmware that stays silent about its name is accepted 1500 ms after connecting, which is
    // about 30 ticks of 50 ms; otherwise the print would wait forever.
    const bool identified = connected && (m_serial.FirmwareIdentified() ||
                                          m_timers.NowMs() - m_serial.ConnectedAtMs() >= kIdentifyMs);
    if (m_serial.IsConnecting() || (connected && !identified)) {
        std::weak_ptr<PrinterControl*> alive = m_alive;
        m_timers.Start(kConnectionPollSeconds, [alive, generation] {
            if (auto self = alive.lock())
                (*self)->WaitForConnectionTick(generation);
        });
        return;
    }
    // Cleared before the start, so WaitingToPrint is already false whether the print begins or is
    // refused.
    m_waitGeneration = 0;
    BeginPrintJob();  // refuses with its alert when the attempt failed
}

bool PrinterControl::BeginPrintJob() { return StartPrint({}, -1, -1); }

// The layer's line becomes the first line queued from the text, and its number, being 0 or more,
// makes StartJournal append to the existing journal instead of creating one.
bool PrinterControl::BeginResumeJob(const ResumeChoice& choice)
{
    const PrinterSettings s = m_serial.Settings();
    PrologueSettings prologue;
    prologue.zFeed = s.MaxPrintSpeedZ;
    prologue.xyFeed = s.MaxPrintSpeedXY;
    prologue.gcode3d = s.Use3DGcode;
    return StartPrint(ResumePrologue(choice.layer, prologue), choice.layer.line, choice.layer.number);
}

// Both refusals come before anything is changed, so a refused start leaves the journal, the queue
// and the buttons as they were.
bool PrinterControl::StartPrint(const std::vector<std::string>& prologue, int fromLine, int resumeLayer)
{
    if (!m_serial.IsConnected()) {
        ShowAlert("Not connected to printer.\nCannot start printing");
        return false;
    }
    // One copy serves the length check, the queue and the journal, so their line numbers agree
    // even if the window's text is edited meanwhile.
    const std::string text = m_result.Text();
    const int tooLong = LongLineNumber(text);
    if (tooLong > 0) {
        ShowAlert("Line " + std::to_string(tooLong) + " is longer than 64 KiB.\nCannot start printing");
        return false;
    }
    // The previous print's recorder writes its last state before ResetPrint clears what it
    // follows.
    StopJournal();
    m_ui.SetPauseButton("Pause", false, true);
    m_ui.SetPrintButton("Print", true, false);

    m_serial.ResetPrint();
    m_serial.SendDebugMask();
    m_serial.SendNumberedLine("M110", -1);  // the firmware now expects line 0
    m_ui.ClearCommunicationLog();

    // The file line of every queued line, for the journal; -1 for the prologue.
    std::vector<int> fileLines;
    // Has to match the queue line for line, prologue and empty lines included, because the model's
    // times are looked up by the count of queued lines.
    std::string queuedText;  // for the time model, line for line as queued
    auto modelled = [&](const std::string& line) {
        if (lineTimes) {
            queuedText += line;
            queuedText += '\n';
        }
    };
    for (const std::string& line : prologue) {
        m_serial.QueueLine(line);
        fileLines.push_back(-1);
        modelled(line);
    }
    // From the line that holds the character at position 2 to the end; comment
    // lines stay out, empty lines are counted (the connection does not send them).
    size_t first = 0;
    // Only a line feed among the first two characters moves the start: "\n\nG28" starts at 2,
    // while "M1\nG28" starts at 0. The min keeps a text shorter than two characters in range.
    const size_t at = std::min<size_t>(2, text.size());
    if (at > 0) {
        const size_t newline = text.rfind('\n', at - 1);
        if (newline != std::string::npos)
            first = newline + 1;
    }
    size_t pos = 0;
    int lineNumber = 0;
    // Steps over one line end and counts the line, queued or not. At the end of the text it
    // returns size + 1, which ends both loops.
    auto nextLine = [&](size_t end) {
        ++lineNumber;
        return end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    };
    // A resume skips by line count, a full print by position; either way lineNumber keeps counting
    // from the start of the file.
    while (pos < text.size() && (fromLine >= 0 ? lineNumber < fromLine : pos < first)) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        pos = nextLine(end);
    }
    // Prologue lines count towards the progress maximum, as they are queued like the rest.
    int queued = static_cast<int>(prologue.size());
    while (pos < text.size()) {
        // CR LF, LF and CR alone each end a line.
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        // Only a ';' in the first column drops a line; one after a blank is queued. For
        // ";a\nG28\n\nG1 X5" three lines are queued and fileLines is 1, 2, 3, counted from 0.
        if (line.empty() || line[0] != ';') {
            m_serial.QueueLine(line);
            fileLines.push_back(lineNumber);
            modelled(line);
            ++queued;
        }
        pos = nextLine(end);
    }
    if (lineTimes)
        m_serial.SetLineTimes(lineTimes(queuedText));
    m_ui.SetProgress(0, queued);
    m_ui.SetProgressLabel("Printing");
    // The journal reads the whole program: the first lines are on their way
    // (sent by the I/O thread) while it does.
    const long finishedBefore = m_serial.Stats().printsFinished;
    m_serial.BeginPrint();
    StartJournal(text, std::move(fileLines), resumeLayer, fromLine, finishedBefore);
    return true;
}

// Takes effect at the next start; a running journal goes on unchanged. Leaving out journalFile
// also drops one set earlier.
void PrinterControl::SetJob(const std::string& gcodeFile, const std::string& journalFile)
{
    m_jobFile = gcodeFile;
    m_journalFile = journalFile;
}

std::string PrinterControl::JournalFile() const
{
    if (m_jobFile.empty())
        return "";
    return m_journalFile.empty() ? JournalPathFor(m_jobFile) : m_journalFile;
}

// Does nothing without a journal, so it may be called repeatedly.
void PrinterControl::StopJournal()
{
    if (m_journal)
        m_journal->Stop();
    m_journal.reset();
}

// Failure here never stops the print, which is already running: the reason is kept in
// m_journalProblem and logged, and m_journal stays null.
void PrinterControl::StartJournal(const std::string& text, std::vector<int> fileLines, int resumeLayer,
                                  int fromLine, long finishedBefore)
{
    // Cleared even when there is no job, so that a problem of an earlier print is not shown for
    // this one.
    m_journalProblem.clear();
    if (m_jobFile.empty())
        return;
    const std::string path = JournalFile();
    JournalWriter writer;
    ProgramLayers layers;
    bool ok;
    if (resumeLayer >= 0) {
        // The journal of the print this one continues.
        ok = writer.Append(path) && writer.Write(ResumeRecord(resumeLayer, fromLine));
        if (ok)
            layers = IndexLayers(text);
    } else {
        // The layers are indexed only once the journal could be created, since that goes through
        // the whole program. The job record comes before the settings record, and a failed write
        // skips what follows it.
        ok = writer.Create(path);
        if (ok) {
            layers = IndexLayers(text);
            ok = writer.Write(JobRecord(MakeJob(text, layers))) && writer.Write(SettingsRecord(MakeSettings(layers)));
            writer.Sync();
        }
    }
    if (!ok) {
        m_journalProblem = "Cannot keep the print journal " + (path.empty() ? std::string("of ") + m_jobFile : path) +
                           ": " + writer.Error() + "; this print cannot be resumed";
        m_serial.LogCommunication(m_journalProblem, true);
        return;
    }
    // A full print passes -1 as resumeLayer, which becomes layer 0 for the recorder.
    m_journal = std::make_unique<JournalRecorder>(m_serial, m_timers, std::move(writer), std::move(layers),
                                                  std::move(fileLines), std::max(0, resumeLayer), finishedBefore);
    m_journal->Poll();  // a print that ended already gets its records now
}

JournalJob PrinterControl::MakeJob(const std::string& text, const ProgramLayers& layers) const
{
    JournalJob job;
    // realpath allocates its result, which free must release; it gives null when the path cannot
    // be resolved, and then the name is kept as given. free accepts that null.
    char* full = realpath(m_jobFile.c_str(), nullptr);
    job.path = full ? full : m_jobFile;
    std::free(full);
    struct stat info {};
    job.size = stat(m_jobFile.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : text.size();
    job.hash = ProgramHash(text);
    job.lines = layers.lines;
    job.layers = static_cast<int>(layers.layers.size());
    return job;
}

// Temperatures and extrusion mode are those of the first layer; a program without layers keeps the
// defaults of JournalSettings.
JournalSettings PrinterControl::MakeSettings(const ProgramLayers& layers) const
{
    JournalSettings settings;
    settings.gcode3d = m_serial.Settings().Use3DGcode;
    if (!layers.layers.empty()) {
        settings.relativeE = layers.layers.front().relativeE;
        settings.hotend = layers.layers.front().hotend;
        settings.bed = layers.layers.front().bed;
    }
    return settings;
}

void PrinterControl::PausePrintJob()
{
    if (!m_serial.IsPrinting())
        return;
    m_ui.SetPauseButton("Continue", true, true);
    m_ui.SetPrintButton("Restart", false, true);
    m_serial.PausePrinting();
}

void PrinterControl::ContinuePrintJob()
{
    m_ui.SetPauseButton("Pause", false, true);
    m_ui.SetPrintButton("Print", true, false);
    m_serial.ContinuePrinting();
}

// Starts over through BeginPrintJob, so even a resumed print restarts from the beginning of the
// text, without a prologue.
void PrinterControl::RestartPrintJob()
{
    m_serial.ResetPrint();
    BeginPrintJob();
}

// May run on the serial I/O thread, so it touches only m_ui, whose members accept calls from
// there, and none of the controller's own fields.
void PrinterControl::FinishPrintJob()
{
    m_ui.SetPrintButton("Print", false, true);
    m_ui.SetPauseButton("Pause", false, false);
}

void PrinterControl::SetPower(bool on) { m_serial.SendRawLine(on ? "M80" : "M81"); }

// Changes one bit and keeps the others: with a mask of 6, switching on bit 1 gives 7, and
// switching off bit 2 then gives 5. The mask is stored before sending, and StartPrint sends it
// again for each print.
void PrinterControl::SetDebugBit(int bit, bool on)
{
    uint16_t mask = m_serial.debugMask;
    mask = on ? static_cast<uint16_t>(mask | bit) : static_cast<uint16_t>(mask & ~bit);
    m_serial.debugMask = mask;
    m_serial.SendDebugMask();
}

void PrinterControl::SetHeater(bool on, float temperature)
{
    m_serial.SendRawLine(on ? "M104 S" + FormatFloat(temperature) : "M104 S0");
}

void PrinterControl::SetFanSpeed(int value)
{
    m_serial.SendRawLine(value != 0 ? "M106 S" + std::to_string(value) : "M107");
}

// The scale is 255 / 12, and the cast cuts rather than rounds: 7 V is 148.75 and gives 148.
int PrinterControl::FanValueFromVoltage(double volts) { return static_cast<int>(volts * 21.25); }

// With 3D GCode this is a toggle that relies on extruderRunning alone, as the firmware is not
// asked; otherwise each press feeds one fixed length.
void PrinterControl::RunExtruder()
{
    if (m_serial.Settings().Use3DGcode) {
        m_serial.SendRawLine(extruderRunning ? "M103" : "M101");
        extruderRunning = !extruderRunning;
        return;
    }
    Extrude(ExtruderForward);
}

bool PrinterControl::AxisIsXYZ(const std::string& axis) const
{
    return axis == "X" || axis == "Y" || axis == "Z";
}

// Printing is checked first, so a wrong axis during a print gives the printing alert. Both Move
// and Goto must ask here before sending anything.
bool PrinterControl::ManualMoveAllowed(const std::string& axis, const char* operation) const
{
    if (m_serial.IsPrinting()) {
        ShowAlert("Can't move manually while printing");
        return false;
    }
    if (!AxisIsXYZ(axis)) {
        ShowAlert(std::string(operation) + " called with unknown axis");
        return false;
    }
    return true;
}

void PrinterControl::Move(const std::string& axis, float distance)
{
    if (!ManualMoveAllowed(axis, "Move"))
        return;
    const PrinterSettings s = m_serial.Settings();
    const std::string f = FormatFloat(axis == "Z" ? s.MaxPrintSpeedZ : s.MaxPrintSpeedXY);
    m_serial.SendRawLine("G91");
    m_serial.SendRawLine("G1 F" + f);
    m_serial.SendRawLine("G1 " + axis + FormatFloat(distance) + " F" + f);
    // Back to absolute positions: without this, the firmware would take the position of a later
    // Goto, or the coordinates of a print, as distances.
    m_serial.SendRawLine("G90");
}

void PrinterControl::Goto(const std::string& axis, float position)
{
    if (!ManualMoveAllowed(axis, "Goto"))
        return;
    const std::string f = FormatFloat(m_serial.Settings().MaxPrintSpeedXY);  // Z too
    m_serial.SendRawLine("G1 F" + f);
    m_serial.SendRawLine("G1 " + axis + FormatFloat(position) + " F" + f);
}

void PrinterControl::SendCustomButton(int number)
{
    // Buttons count from 1 and the texts from 0; a number outside the range is ignored without an
    // alert.
    if (number < 1 || number > PrinterSettings::CustomButtonCount)
        return;
    m_serial.SendRawLine(m_serial.Settings().CustomButtonTexts[number - 1]);
}

void PrinterControl::SendButtonText(const std::string& text) { m_serial.SendRawLine(text); }

void PrinterControl::SendTypedLine(const std::string& text) { m_serial.SendRawLine(text); }

// PortNames only grows and keeps its order, so an index into it stays valid between probes. If a
// first probe finds a and b and the next b and c, the names are a, b, c and the marks false, true,
// true.
void PrinterControl::ProbeSerialPorts()
{
    const std::vector<std::string> present = FindSerialPorts(DevRoot);
    for (const std::string& name : present)
        if (std::find(PortNames.begin(), PortNames.end(), name) == PortNames.end())
            PortNames.push_back(name);
    PortPresent.assign(PortNames.size(), false);
    for (size_t i = 0; i < PortNames.size(); ++i)
        PortPresent[i] = std::find(present.begin(), present.end(), PortNames[i]) != present.end();
    m_ui.ShowPorts(PortNames, PortPresent);
}

// Probes first, then accepts any port seen so far, even one now gone. An unknown name falls back
// to the first known port, and with none the result is a message and not a port name.
std::string PrinterControl::ValidatePortName(const std::string& name)
{
    ProbeSerialPorts();
    if (std::find(PortNames.begin(), PortNames.end(), name) != PortNames.end())
        return name;
    if (!name.empty() && IsCharacterDevice(name))
        return name;  // a pty or a link the probe does not list
    if (!PortNames.empty())
        return PortNames.front();
    return "No ports found";
}

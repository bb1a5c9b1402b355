#pragma once
#include <string>
#include <vector>

#include <cstdint>
#include <functional>
#include <memory>

class JournalRecorder;
struct JournalJob;
struct JournalSettings;
struct ProgramLayers;
class PrinterTimers;
class PrinterUI;
class RepRapSerial;
class TextBuffer;
struct ResumeChoice;

// The printer operations behind the window's buttons: connecting, starting,
// pausing, continuing and restarting a print of the GCode result text, and
// manual control. Each works without a window; refusals are alerts. All of
// them run on the thread that runs the timers (the main thread), except
// FinishPrintJob, which the connection calls from whichever thread ended the print.
class PrinterControl {
public:
    PrinterControl(RepRapSerial& serial, PrinterUI& ui, TextBuffer& result, PrinterTimers& timers);
    ~PrinterControl();

    void SetConnection(bool on);
    // Prints the result text, connecting first when needed. Never waits: while
    // a connection attempt runs it returns at once and the print begins from
    // a timer once the firmware answered (and named itself, or had a moment
    // to). Returns how it went.
    enum class Start { Printing, WaitingForConnection, Refused };
    Start ConnectAndPrint();
    // A print is waiting for its connection.
    bool WaitingToPrint() const { return m_waitGeneration != 0; }
    // False, with an alert, when nothing could be started.
    bool BeginPrintJob();
    // The model's seconds at the end of each queued line, from their text
    // (the queued lines, each ended by a line feed); unset: no time model.
    std::function<std::vector<double>(const std::string&)> lineTimes;
    // Prints the result text from the first line of the chosen layer on,
    // after the prologue that brings the printer back there. False, with an
    // alert, when nothing could be started.
    bool BeginResumeJob(const ResumeChoice& choice);

    // The file the result text was read from; its prints keep a journal,
    // in journalFile or ("") the file's own journal. An empty gcodeFile: the
    // text is no file's and its prints keep none.
    void SetJob(const std::string& gcodeFile, const std::string& journalFile = "");
    const std::string& JobFile() const { return m_jobFile; }
    // The journal the job's prints keep ("" without a job or a place for it).
    std::string JournalFile() const;
    // Why the running print keeps no journal; "" when it keeps one or has no job.
    const std::string& JournalProblem() const { return m_journalProblem; }
    // Writes what the firmware acknowledged last and keeps no more journal
    // for this print (before the connection closes).
    void StopJournal();
    void PausePrintJob();
    void ContinuePrintJob();
    void RestartPrintJob();
    // After "Print done" (the connection has already reset its print state).
    void FinishPrintJob();

    void SetPower(bool on);
    // Sets or clears one bit of the firmware debug mask (4 errors, 2 info, 1 echo) and sends it.
    void SetDebugBit(int bit, bool on);
    void SetHeater(bool on, float temperature);
    void SetFanSpeed(int value);
    // The "Voltage" slider (0 to 12 V) as a fan value: 5 gives 106, 12 gives 255.
    static int FanValueFromVoltage(double volts);
    void RunExtruder();
    // Feeds (or, backwards, pulls back) ExtruderLength mm at ExtruderSpeed, once.
    void Extrude(bool forward);
    // "G28" for "ALL", "G28 X" (Y, Z) for one axis: the firmware's own homing
    // against its end stops.
    void Home(const std::string& axis);
    // "M84": the steppers go limp, so the axes can be moved by hand.
    void MotorsOff();
    // "M112" straight onto the wire, ahead of anything waiting; the print stops
    // and the connection is closed and opened again, since the firmware has
    // halted and only a reset brings it back.
    void EmergencyStop();
    // The bed heater: "M140 S" and the temperature, or "M140 S0".
    void SetBedHeater(bool on, float temperature);
    // Both heaters off: "M104 S0", "M140 S0".
    void HeatersOff();
    // Before quitting: the print stops, both heaters go off and then the
    // power ("M81"), and the connection closes once those are on the wire
    // (the I/O thread sends them as the firmware answers the lines in
    // flight). When that takes longer than `timeoutMs` they go out past the
    // queue instead, and the result is false.
    bool ShutDown(int timeoutMs);
    void Move(const std::string& axis, float distance);
    void Goto(const std::string& axis, float position);
    void SendCustomButton(int number);  // 1 to 20
    void SendButtonText(const std::string& text);
    void SendTypedLine(const std::string& text);

    // Refreshes PortNames: every port seen so far, marked present or gone.
    void ProbeSerialPorts();
    std::string ValidatePortName(const std::string& name);

    int ExtruderSpeed = 3000;   // "Speed" slider, mm/min
    int ExtruderLength = 150;   // "Length" slider, mm
    bool ExtruderForward = true;
    bool extruderRunning = false;
    std::vector<std::string> PortNames;
    std::vector<bool> PortPresent;
    std::string DevRoot = "/dev";

private:
    // False, with the alert the user sees, while printing or for an axis other than X, Y or Z.
    bool ManualMoveAllowed(const std::string& axis, const char* operation) const;
    bool AxisIsXYZ(const std::string& axis) const;
    void WaitForConnectionTick(uint64_t generation);
    // Queues the prologue, then the text's lines from fromLine on (-1: from
    // the line that holds its third character), and starts the print.
    bool StartPrint(const std::vector<std::string>& prologue, int fromLine, int resumeLayer);
    void StartJournal(const std::string& text, std::vector<int> fileLines, int resumeLayer, int fromLine,
                      long finishedBefore);
    JournalJob MakeJob(const std::string& text, const ProgramLayers& layers) const;
    JournalSettings MakeSettings(const ProgramLayers& layers) const;

    RepRapSerial& m_serial;
    PrinterUI& m_ui;
    TextBuffer& m_result;
    PrinterTimers& m_timers;
    uint64_t m_waitGeneration = 0;  // the pending ConnectAndPrint, 0 when none
    uint64_t m_waits = 0;
    std::shared_ptr<PrinterControl*> m_alive;
    std::string m_jobFile;
    std::string m_journalFile;
    std::string m_journalProblem;
    std::unique_ptr<JournalRecorder> m_journal;
};

// A line of a print longer than this is refused: no firmware buffers it.
constexpr size_t kLongestPrintLine = 65536;
// The number (from 1) of the first line of the text longer than that, or 0.
int LongLineNumber(const std::string& text);

#pragma once
#include <string>
#include <vector>

#include <cstdint>
#include <memory>

class PrintSource;
class PrinterTimers;
class PrinterUI;
class RepRapSerial;
class TextBuffer;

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
    // The same for a program read as it prints (a file of any size).
    bool BeginPrintJob(std::unique_ptr<PrintSource> source);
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
    // power ("M81"), and the connection closes once those are on the wire or
    // `timeoutMs` passed (the I/O thread sends them as the firmware answers
    // the lines in flight). False when they could not all go in time.
    bool ShutDown(int timeoutMs);
    void Move(const std::string& axis, float distance);
    void Goto(const std::string& axis, float position);
    void SendCustomButton(int number);  // 1 to 20
    void SendButtonText(const std::string& text);
    void SendTypedLine(const std::string& text);
    // Every button above queues its lines behind what the firmware still
    // owes (RepRapSerial::SendRawLine); EmergencyStop goes past the queue.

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
    // The buttons, the connection's reset and the lines that open every print.
    void StartPrintJob();

    RepRapSerial& m_serial;
    PrinterUI& m_ui;
    TextBuffer& m_result;
    PrinterTimers& m_timers;
    uint64_t m_waitGeneration = 0;  // the pending ConnectAndPrint, 0 when none
    uint64_t m_waits = 0;
    std::shared_ptr<PrinterControl*> m_alive;
};

// A line of a print longer than this is refused: no firmware buffers it.
constexpr size_t kLongestPrintLine = 65536;
// The number (from 1) of the first line of the text longer than that, or 0.
int LongLineNumber(const std::string& text);

#pragma once
#include <string>
#include <vector>

class ProcessController;
class PrinterUI;
class RepRapSerial;
class TextBuffer;

// The printer operations behind the window's buttons: connecting, starting,
// pausing, continuing and restarting a print of the GCode result text, and
// manual control. Each works without a window; refusals are alerts.
class PrinterControl {
public:
    PrinterControl(ProcessController& settings, RepRapSerial& serial, PrinterUI& ui, TextBuffer& result);

    void SetConnection(bool on);
    void ConnectAndPrint();
    void BeginPrintJob();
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
    void Home(const std::string& axis);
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

    ProcessController& m_settings;
    RepRapSerial& m_serial;
    PrinterUI& m_ui;
    TextBuffer& m_result;
};

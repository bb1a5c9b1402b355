#include "printer/PrinterControl.h"

#include <algorithm>

#include "common/Alerts.h"
#include "common/NumberFormat.h"
#include "common/TextBuffer.h"
#include "printer/PrinterUI.h"
#include "printer/RepRapSerial.h"
#include "printer/SerialPorts.h"
#include "process/ProcessController.h"

PrinterControl::PrinterControl(ProcessController& settings, RepRapSerial& serial, PrinterUI& ui,
                               TextBuffer& result)
    : m_settings(settings), m_serial(serial), m_ui(ui), m_result(result)
{
    m_serial.onPrintFinished = [this] { FinishPrintJob(); };
}

void PrinterControl::SetConnection(bool on)
{
    m_ui.SetConnectButtons(true);
    if (on)
        m_serial.OpenConnection(m_settings.m_sPortName, m_settings.m_iSerialSpeed);
    else
        m_serial.CloseConnection();
}

void PrinterControl::ConnectAndPrint()
{
    if (m_serial.IsPrinting()) {
        ShowAlert("Already printing.\nCannot start printing");
        return;
    }
    if (!m_serial.IsConnected()) {
        m_serial.OpenConnection(m_settings.m_sPortName, m_settings.m_iSerialSpeed);
        m_serial.WaitForConnectionEnd(5000);
    }
    BeginPrintJob();
}

void PrinterControl::BeginPrintJob()
{
    if (!m_serial.IsConnected()) {
        ShowAlert("Not connected to printer.\nCannot start printing");
        return;
    }
    m_ui.SetPauseButton("Pause", false, true);
    m_ui.SetPrintButton("Print", true, false);

    m_serial.ResetPrint();
    m_serial.SendDebugMask();
    m_serial.SendNumberedLine("M110", -1);  // the firmware now expects line 0
    m_ui.ClearCommunicationLog();

    // From the line that holds the character at position 2 to the end; comment
    // lines stay out, empty lines go too.
    const std::string text = m_result.Text();
    const size_t at = std::min<size_t>(2, text.size());
    size_t pos = 0;
    if (at > 0) {
        const size_t newline = text.rfind('\n', at - 1);
        if (newline != std::string::npos)
            pos = newline + 1;
    }
    int queued = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] != ';') {
            m_serial.QueueLine(line);
            ++queued;
        }
        pos = end + 1;
    }
    m_ui.SetProgress(0, queued);
    m_ui.SetProgressLabel("Printing");
    m_serial.BeginPrint();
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

void PrinterControl::RestartPrintJob()
{
    m_serial.ResetPrint();
    BeginPrintJob();
}

void PrinterControl::FinishPrintJob()
{
    m_ui.SetPrintButton("Print", false, true);
    m_ui.SetPauseButton("Pause", false, false);
}

void PrinterControl::SetPower(bool on) { m_serial.SendRawLine(on ? "M80" : "M81"); }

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

int PrinterControl::FanValueFromVoltage(double volts) { return static_cast<int>(volts * 21.25); }

void PrinterControl::RunExtruder()
{
    if (m_settings.Use3DGcode) {
        m_serial.SendRawLine(extruderRunning ? "M103" : "M101");
        extruderRunning = !extruderRunning;
        return;
    }
    m_serial.SendRawLine("G1 F" + std::to_string(ExtruderSpeed));
    m_serial.SendRawLine("G92 E0");
    m_serial.SendRawLine(std::string("G1 E") + (ExtruderForward ? "" : "-") + std::to_string(ExtruderLength));
    m_serial.SendRawLine("G1 F1500.0");
    m_serial.SendRawLine("G92 E0");
}

bool PrinterControl::AxisIsXYZ(const std::string& axis) const
{
    return axis == "X" || axis == "Y" || axis == "Z";
}

void PrinterControl::Home(const std::string& axis)
{
    if (m_serial.IsPrinting()) {
        ShowAlert("Can't go home while printing");
        return;
    }
    if (axis == "ALL") {
        m_serial.SendRawLine("G28");
        return;
    }
    if (!AxisIsXYZ(axis)) {
        ShowAlert("Home called with unknown axis");
        return;
    }
    const bool z = axis == "Z";
    const std::string fmax = FormatFloat(z ? m_settings.MaxPrintSpeedZ : m_settings.MaxPrintSpeedXY);
    const std::string fmin = FormatFloat(z ? m_settings.MinPrintSpeedZ : m_settings.MinPrintSpeedXY);
    m_serial.SendRawLine("G1 F" + fmax);
    m_serial.SendRawLine("G1 " + axis + "-250 F" + fmax);
    m_serial.SendRawLine("G92 " + axis + "0");
    m_serial.SendRawLine("G1 " + axis + "1 F" + fmax);  // back off at the speed it came in
    m_serial.SendRawLine("G1 F" + fmin);
    m_serial.SendRawLine("G1 " + axis + "-10 F" + fmin);
    m_serial.SendRawLine("G92 " + axis + "0");
}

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
    const std::string f = FormatFloat(axis == "Z" ? m_settings.MaxPrintSpeedZ : m_settings.MaxPrintSpeedXY);
    m_serial.SendRawLine("G91");
    m_serial.SendRawLine("G1 F" + f);
    m_serial.SendRawLine("G1 " + axis + FormatFloat(distance) + " F" + f);
    m_serial.SendRawLine("G90");
}

void PrinterControl::Goto(const std::string& axis, float position)
{
    if (!ManualMoveAllowed(axis, "Goto"))
        return;
    const std::string f = FormatFloat(m_settings.MaxPrintSpeedXY);  // Z too
    m_serial.SendRawLine("G1 F" + f);
    m_serial.SendRawLine("G1 " + axis + FormatFloat(position) + " F" + f);
}

void PrinterControl::SendCustomButton(int number)
{
    if (number < 1 || number > ProcessController::CustomButtonCount)
        return;
    m_serial.SendRawLine(m_settings.CustomButtonTexts[number - 1]);
}

void PrinterControl::SendButtonText(const std::string& text) { m_serial.SendRawLine(text); }

void PrinterControl::SendTypedLine(const std::string& text) { m_serial.SendRawLine(text); }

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

// The manual operations of the "Interactive control" tab that go beyond single
// moves: homing, extruding, motors, heaters and the emergency stop.
#include "printer/PrinterControl.h"

#include <chrono>
#include <thread>

#include "common/Alerts.h"
#include "common/NumberFormat.h"
#include "printer/PrinterUI.h"
#include "printer/RepRapSerial.h"

void PrinterControl::Extrude(bool forward)
{
    m_serial.SendRawLine("G1 F" + std::to_string(ExtruderSpeed));
    m_serial.SendRawLine("G92 E0");
    m_serial.SendRawLine(std::string("G1 E") + (forward ? "" : "-") + std::to_string(ExtruderLength));
    m_serial.SendRawLine("G1 F1500.0");
    m_serial.SendRawLine("G92 E0");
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
    m_serial.SendRawLine("G28 " + axis);
}

void PrinterControl::MotorsOff()
{
    if (m_serial.IsPrinting()) {
        ShowAlert("Can't switch the motors off while printing");
        return;
    }
    m_serial.SendRawLine("M84");
}

void PrinterControl::EmergencyStop()
{
    if (!m_serial.IsConnected() && !m_serial.IsConnecting())
        return;
    m_serial.SendImmediately("M112");
    // The channel writes from its own thread and closing cancels what it has
    // not written yet: the stop gets the few milliseconds it needs on the
    // wire first (5 bytes at 9600 baud take 5 ms).
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    m_waitGeneration = 0;
    // No "M81": the firmware has stopped listening.
    m_serial.CloseConnection(false);
    FinishPrintJob();
    m_ui.SetProgressLabel("Emergency stop: the printer was halted and is being reconnected");
    const PrinterSettings s = m_serial.Settings();
    m_serial.OpenConnection(s.m_sPortName, s.m_iSerialSpeed);
    m_ui.SetConnectButtons(true);
}

void PrinterControl::SetBedHeater(bool on, float temperature)
{
    m_serial.SendRawLine(on ? "M140 S" + FormatFloat(temperature) : "M140 S0");
}

void PrinterControl::HeatersOff()
{
    m_serial.SendRawLine("M104 S0");
    m_serial.SendRawLine("M140 S0");
}

bool PrinterControl::ShutDown(int timeoutMs)
{
    if (!m_serial.IsConnected()) {
        m_serial.CloseConnection(false);
        return true;
    }
    // No more print lines: the manual lines then go out as the lines in
    // flight are answered, within the firmware's buffer.
    if (m_serial.IsPrinting())
        m_serial.PausePrinting();
    HeatersOff();
    m_serial.SendRawLine("M81");
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_serial.ManualWaiting() > 0 && m_serial.IsConnected() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool sent = m_serial.ManualWaiting() == 0;
    if (!sent && m_serial.IsConnected()) {
        // The firmware is still busy with what it holds: rather than leave it
        // hot, the three go straight onto the wire (a line it cannot take
        // now may be lost; one it took twice does no harm).
        m_serial.LogCommunication("The printer did not take the heaters-off commands in time; sent them ahead", true);
        for (const char* line : {"M104 S0", "M140 S0", "M81"})
            m_serial.SendImmediately(line);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    m_serial.CloseConnection(false);
    return sent;
}

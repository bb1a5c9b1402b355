/*
 * Keeps the printer's display state in memory instead of drawing it, and writes log text to an
 * optional stream. Setters store what they are given in m_state, the getters hand single settings
 * back, and Snapshot copies the whole state. All access to m_state here holds m_lock, so calls may
 * come from different threads; the log methods use m_logStream without that lock.
 */
#include "printer/PrinterUI.h"

#include <algorithm>

void ConsolePrinterUI::AddCommunicationLog(const std::string& line, bool)
{
    // A null stream drops the text. The length is passed explicitly and no newline is added, so
    // line must bring its own ending.
    if (m_logStream)
        std::fwrite(line.data(), 1, line.size(), m_logStream);
}

void ConsolePrinterUI::AddEchoLog(const std::string& line)
{
    if (m_logStream)
        std::fwrite(line.data(), 1, line.size(), m_logStream);
}

void ConsolePrinterUI::SetConnectButtons(bool pressed)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_state.connectPressed = pressed;
}

void ConsolePrinterUI::SetCurrentTemp(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_state.currentTemp = text;
}

void ConsolePrinterUI::SetProgress(int value, int maximum)
{
    // One lock covers both fields, so a snapshot can't pair a new value with an old maximum.
    std::lock_guard<std::mutex> lock(m_lock);
    m_state.progressValue = value;
    m_state.progressMaximum = maximum;
}

void ConsolePrinterUI::SetProgressLabel(const std::string& label)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_state.progressLabel = label;
}

void ConsolePrinterUI::SetPrintButton(const std::string& label, bool pressed, bool active)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_state.print = {label, pressed, active};
}

void ConsolePrinterUI::SetPauseButton(const std::string& label, bool pressed, bool active)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_state.pause = {label, pressed, active};
}

void ConsolePrinterUI::ShowPorts(const std::vector<std::string>& names, const std::vector<bool>& present)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_state.portNames = names;
    m_state.portPresent = present;
}

double ConsolePrinterUI::SpeedMultiplier()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_state.speedMultiplier;
}

double ConsolePrinterUI::ExtrusionMultiplier()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_state.extrusionMultiplier;
}

bool ConsolePrinterUI::TemperatureReadingEnabled()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_state.temperatureEnabled;
}

ConsolePrinterUI::State ConsolePrinterUI::Snapshot() const
{
    // The copy is complete before the lock is released, so the caller can read it without locking.
    std::lock_guard<std::mutex> lock(m_lock);
    return m_state;
}

void ConsolePrinterUI::SetMultipliers(double speed, double extrusion)
{
    // Snapshot sees both factors from the same call; SpeedMultiplier and ExtrusionMultiplier lock
    // separately, so a change can fall between them.
    std::lock_guard<std::mutex> lock(m_lock);
    m_state.speedMultiplier = speed;
    m_state.extrusionMultiplier = extrusion;
}

void ConsolePrinterUI::SetTemperatureEnabled(bool on)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_state.temperatureEnabled = on;
}

void ConsolePrinterUI::SetCommandsWaiting(int count)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_state.commandsWaiting = count;
    // High-water mark: starting from 0, counts of 3, 7 and 2 leave commandsWaiting at 2 and this
    // at 7.
    m_state.mostCommandsWaiting = std::max(m_state.mostCommandsWaiting, count);
}

void ConsolePrinterUI::ShowPrintError(const std::string& message)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_state.printError = message;
}

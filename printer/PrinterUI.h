#pragma once
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "printer/PrintTimeLeft.h"

// The widgets the printer connection and the print controls show their state
// in. An implementation of PrinterWidgets alone may be main-thread only (the
// window's): QueuedPrinterUI hands it every update on the main thread.
class PrinterWidgets {
public:
    virtual ~PrinterWidgets() = default;

    // A time-stamped line for "Communication Log" (and "Errors / warnings" when
    // isError); the window trims its logs to KeepLines lines.
    virtual void AddCommunicationLog(const std::string& line, bool isError) = 0;
    virtual void AddEchoLog(const std::string& line) = 0;
    virtual void ClearCommunicationLog() = 0;

    virtual void SetConnectButtons(bool pressed) = 0;
    virtual void SetCurrentTemp(const std::string& text) = 0;
    virtual void SetProgress(int value, int maximum) = 0;
    virtual void SetProgressLabel(const std::string& label) = 0;
    virtual void SetPrintButton(const std::string& label, bool pressed, bool active) = 0;
    virtual void SetPauseButton(const std::string& label, bool pressed, bool active) = 0;
    // The known port names, each marked present or gone (greyed).
    virtual void ShowPorts(const std::vector<std::string>& names, const std::vector<bool>& present) = 0;
    // A print stopped because the printer failed (stopped answering, kept
    // rejecting a line): the message, for the user to see as an error.
    virtual void ShowPrintError(const std::string& message) = 0;
    // Elapsed and left of the print under way, once a second while it runs.
    virtual void SetPrintTimes(const PrintTimes& /*times*/) {}
    // How many manual commands wait for room in the firmware ("3 commands
    // waiting"); 0 when none.
    virtual void SetCommandsWaiting(int /*count*/) {}
};

// What the printer connection holds: the widgets plus the few values it reads
// back. The connection calls every member from whichever thread it runs on,
// the serial I/O thread included, so no member may wait for the toolkit.
class PrinterUI : public PrinterWidgets {
public:
    virtual double SpeedMultiplier() = 0;      // "Downstream speed multiplier"
    virtual double ExtrusionMultiplier() = 0;  // "Downstream extrusion multiplier"
    virtual bool TemperatureReadingEnabled() = 0;  // the temperature "Enable" button
    // Without a window the temperature poll runs every 10 s.
    virtual bool HasWindow() const = 0;
};

// The printer UI of a run without a window: log lines go to a stream (standard
// output by default, none when null), every other widget is a remembered value.
class ConsolePrinterUI : public PrinterUI {
public:
    explicit ConsolePrinterUI(FILE* logStream = stdout) : m_logStream(logStream) {}

    void AddCommunicationLog(const std::string& line, bool isError) override;
    void AddEchoLog(const std::string& line) override;
    void ClearCommunicationLog() override {}
    void SetConnectButtons(bool pressed) override;
    void SetCurrentTemp(const std::string& text) override;
    void SetProgress(int value, int maximum) override;
    void SetProgressLabel(const std::string& label) override;
    void SetPrintButton(const std::string& label, bool pressed, bool active) override;
    void SetPauseButton(const std::string& label, bool pressed, bool active) override;
    void ShowPorts(const std::vector<std::string>& names, const std::vector<bool>& present) override;
    void ShowPrintError(const std::string& message) override;
    void SetCommandsWaiting(int count) override;
    double SpeedMultiplier() override;
    double ExtrusionMultiplier() override;
    bool TemperatureReadingEnabled() override;
    bool HasWindow() const override { return false; }

    struct Button {
        std::string label;
        bool pressed = false;
        bool active = true;
    };
    // What the widgets would show; a copy taken under the lock.
    struct State {
        bool connectPressed = false;
        std::string currentTemp;
        int progressValue = 0;
        int progressMaximum = 0;
        std::string progressLabel;
        Button print{"Print", false, true};
        Button pause{"Pause", false, false};
        std::vector<std::string> portNames;
        std::vector<bool> portPresent;
        std::string printError;
        int commandsWaiting = 0;
        int mostCommandsWaiting = 0;  // the most ever shown
        double speedMultiplier = 1.0;
        double extrusionMultiplier = 1.0;
        bool temperatureEnabled = true;
    };
    State Snapshot() const;
    void SetMultipliers(double speed, double extrusion);
    void SetTemperatureEnabled(bool on);

private:
    FILE* m_logStream;
    mutable std::mutex m_lock;
    State m_state;
};

#pragma once
#include <cstdio>
#include <string>

#include "common/Alerts.h"
#include "common/Progress.h"
#include "common/TextBuffer.h"
#include "printer/PrinterTimers.h"
#include "printer/PrinterUI.h"
#include "process/ProcessController.h"

// Everything the application needs of whoever shows it, in one interface:
// the window implements it, and the application (AppController) holds one for
// its whole life. Head-less, ConsoleHost stands in. Beside what the
// conversion engine asks (ProcessHost: the settings' texts and labels, the
// port name, progress and stop):
class AppHost : public ProcessHost {
public:
    // A message meant for the user ("Error reading file: bracket.stl"): every
    // alert of the application and of the core under it while the
    // application lives. The window shows a dialog.
    virtual void Alert(const std::string& message) = 0;
    // The view redraws.
    virtual void RequestRedraw() {}
    // The printer's widgets and the timers its controls run on.
    virtual PrinterUI& PrinterView() = 0;
    virtual PrinterTimers& Timers() = 0;
    // The start, next-layer and end texts as the user has them (in the
    // window, its three editors), which a conversion writes.
    virtual std::string StartText(const Settings& s) const { return s.GCodeStartText; }
    virtual std::string LayerText(const Settings& s) const { return s.GCodeLayerText; }
    virtual std::string EndText(const Settings& s) const { return s.GCodeEndText; }
    // The "Result" text: the GCode of the last conversion or file read.
    virtual TextBuffer& Result() = 0;
};

// The host of a run without a window: the printer talks on standard output,
// its timers run when someone runs `timers`, the result is a string, and
// progress goes to `progress` when one is set (a test's), else nowhere, and
// alerts go to `alerts` when one is set (a test's recorder), else to standard
// error.
class ConsoleHost : public AppHost {
public:
    // manualClock: the timers run on a clock of their own that only RunUntil
    // moves (tests); printerLog: where the printer talks, null for nowhere.
    explicit ConsoleHost(bool manualClock = false, FILE* printerLog = stdout)
        : printerUI(printerLog), timers(manualClock)
    {
    }
    PrinterUI& PrinterView() override { return printerUI; }
    PrinterTimers& Timers() override { return timers; }
    TextBuffer& Result() override { return result; }
    ProgressSink* Progress() override { return progress; }
    void Alert(const std::string& message) override
    {
        if (alerts)
            alerts->Alert(message);
        else
            std::fprintf(stderr, "%s\n", message.c_str());
    }

    ConsolePrinterUI printerUI;
    TimerLoop timers;
    PlainTextBuffer result;
    ProgressSink* progress = nullptr;
    AlertSink* alerts = nullptr;
};

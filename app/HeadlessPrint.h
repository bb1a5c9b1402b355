#pragma once
#include <cstdio>
#include <string>

class AppController;
class TimerLoop;

// Printing from the command line, for a printer on a machine without a screen:
// `corvane -t --print FILE.gcode --port PORT [--speed BAUD]`.
struct HeadlessPrintOptions {
    std::string gcodeFile;
    std::string port;
    int speed = 0;              // 0: the m_iSerialSpeed setting
    std::string settingsFile;   // loaded over the defaults when given
    // Take the last unfinished print of the file up again, from fromLayer
    // when it is 0 or more, else from the layer it stopped in.
    bool resume = false;
    int fromLayer = -1;
    std::string journalFile;    // "" for the file's own journal
    FILE* progressStream = stderr;
};

enum HeadlessPrintExit {
    kPrintDone = 0,
    kPrintUsage = 1,             // no port named; a layer to resume from that the file lacks
    kPrintFileUnreadable = 3,    // missing, not a plain file, a line over 64 KiB; nothing to resume
    kPrintConnectionFailed = 4,  // the port did not open, or the firmware never answered
    kPrintConnectionLost = 5,    // the port went, the printer stopped answering or kept rejecting a line
    kPrintHangUp = 129,          // SIGHUP
    kPrintInterrupted = 130,     // Ctrl-C
    kPrintTerminated = 143,      // SIGTERM
};

// Reads the GCode file into the controller's "Result" text, connects
// (waiting for the firmware's answer when ValidateConnection is on), prints it
// with the controller's printer and reports progress at most once a second.
// `timers` is the loop the controller's printer was attached to: this road
// runs it until the print ends. SIGINT, SIGTERM and SIGHUP stop the print for
// the length of the run. Returns one of HeadlessPrintExit.
int RunHeadlessPrint(AppController& controller, TimerLoop& timers, const HeadlessPrintOptions& options);

#pragma once
#include <cstdio>
#include <string>

class ProcessController;

// Printing from the command line, for a printer on a machine without a screen:
// `corvane -t --print FILE.gcode --port PORT [--speed BAUD]`.
struct HeadlessPrintOptions {
    std::string gcodeFile;
    std::string port;
    int speed = 0;              // 0: the m_iSerialSpeed setting
    std::string settingsFile;   // loaded over the defaults when given
    FILE* logStream = stdout;   // the communication log; null for none
    FILE* progressStream = stderr;
};

enum HeadlessPrintExit {
    kPrintDone = 0,
    kPrintUsage = 1,             // no port named
    kPrintFileUnreadable = 3,
    kPrintConnectionFailed = 4,  // the port did not open, or the firmware never answered
    kPrintConnectionLost = 5,
    kPrintInterrupted = 130,     // Ctrl-C
};

// Reads the GCode file, connects (waiting for the firmware's answer when
// ValidateConnection is on), prints it and reports progress at most once a
// second. Returns one of HeadlessPrintExit.
int RunHeadlessPrint(ProcessController& settings, const HeadlessPrintOptions& options);

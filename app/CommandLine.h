#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// What the command line asked for; read once by the start-up sequence.
struct CommandLineOptions {
    bool use_gui = true;
    std::string stl_input_file;
    std::string gcode_output_file;
    std::string settings_file;
    // Head-less printing: the GCode file, the printer's port and its baud rate
    // (0 takes the m_iSerialSpeed setting).
    std::string print_gcode_file;
    std::string print_port;
    int print_speed = 0;
    // "--resume": take the last unfinished print of the --print file up again;
    // "--from-layer N" (as given, checked by the run) picks the layer;
    // "--journal FILE" keeps the print's journal there instead of its own place.
    bool resume = false;
    std::string from_layer;
    std::string journal_file;
    // "--threads N" as given (checked by the run); empty when not given.
    std::string threads;
    // "--write-settings FILE": write every setting at its default there and stop.
    std::string write_settings_file;
    std::vector<std::string> files;
    // Arguments that look like options and are not used as one (unknown, or
    // a value option standing last); they are in `files` too, as the window
    // may be given a file of that name.
    std::vector<std::string> stray_options;
    // What the command line got wrong, one message each ("Unknown option
    // --bogus", a --speed that is no baud rate): a head-less run ends with
    // code 1 on them, the window shows them.
    std::vector<std::string> problems;
};

struct ParsedCommandLine {
    CommandLineOptions options;
    // "-h", "--help" or "/?" was seen: print the usage text and exit with code 1.
    bool show_help = false;
};

// Walks the arguments that follow the program name once, first to last.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

void WriteUsage(std::ostream& out);

// The line that follows a command-line problem on standard error.
extern const char* const kUsageHint;

// The problem `problems` holds for one of the stray options.
std::string StrayOptionProblem(const std::string& argument);

// Splits a Windows command-line text (without the program name) into arguments:
// each UTF-16 unit narrowed to its low byte, blanks separate, an argument that
// starts with a quote runs to the next quote that is followed by a blank or the end.
std::vector<std::string> SplitCommandLine(const std::u16string& commandLine);

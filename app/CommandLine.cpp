#include "app/CommandLine.h"

#include <cstdlib>
#include <ostream>

namespace {
bool IsValueOption(const std::string& a, std::string CommandLineOptions::*& field)
{
    if (a == "-i" || a == "--input") { field = &CommandLineOptions::stl_input_file; return true; }
    if (a == "-o" || a == "--output") { field = &CommandLineOptions::gcode_output_file; return true; }
    if (a == "-s" || a == "--settings") { field = &CommandLineOptions::settings_file; return true; }
    if (a == "--print") { field = &CommandLineOptions::print_gcode_file; return true; }
    if (a == "--port") { field = &CommandLineOptions::print_port; return true; }
    if (a == "--threads") { field = &CommandLineOptions::threads; return true; }
    if (a == "--write-settings") { field = &CommandLineOptions::write_settings_file; return true; }
    if (a == "--from-layer") { field = &CommandLineOptions::from_layer; return true; }
    if (a == "--journal") { field = &CommandLineOptions::journal_file; return true; }
    return false;
}

// A baud rate is a whole positive number; anything else leaves the setting in charge.
int ParseSpeed(const std::string& text)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value <= 0 || value > 4000000)
        return 0;
    return static_cast<int>(value);
}
}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    ParsedCommandLine result;
    CommandLineOptions& o = result.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string CommandLineOptions::*field = nullptr;
        if (IsValueOption(a, field) && i + 1 < args.size()) {
            o.*field = args[++i];
        } else if (a == "--speed" && i + 1 < args.size()) {
            o.print_speed = ParseSpeed(args[++i]);
        } else if (a == "-t" || a == "--no-gui") {
            o.use_gui = false;
        } else if (a == "--resume") {
            o.resume = true;
        } else if (a == "--help" || a == "-h" || a == "/?") {
            result.show_help = true;
            return result;
        } else {
            o.files.push_back(a);
        }
    }
    return result;
}

void WriteUsage(std::ostream& out)
{
    out << "Usage: corvane [OPTION]... [FILE]...\n"
           "Start reprap control software and load [FILES]\n"
           "Options:\n"
           "  -t, --no-gui           act as a head-less renderer\n"
           "  -i, --input [file]     read file gcode to [file]\n"
           "  -o, --output [file]    output gcode to [file]\n"
           "  -s, --settings [file]  read render settings [file]\n"
           "      --print [file]     print gcode [file] on the printer (with -t)\n"
           "      --port [port]      the printer's serial port for --print\n"
           "      --speed [baud]     baud rate for --print (default: the setting)\n"
           "      --resume           take the last unfinished print of the --print file up\n"
           "                         again, from the start of the layer it stopped in\n"
           "      --from-layer [n]   with --resume: from layer n instead (0 for the first)\n"
           "      --journal [file]   keep the print's journal in [file] (default: one per\n"
           "                         GCode file in $XDG_STATE_HOME/corvane/journals)\n"
           "      --threads [n]      slice on n threads (default: $CORVANE_THREADS, else every\n"
           "                         CPU the program may use)\n"
           "      --write-settings [file]  write a settings file holding every key at its\n"
           "                         default, then stop\n"
           "  -h, --help             show this help\n"
           "\n"
           "Report problems and ask questions on the Corvane issue tracker.\n"
           "\n";
}

std::vector<std::string> SplitCommandLine(const std::u16string& commandLine)
{
    std::string text;
    text.reserve(commandLine.size());
    for (char16_t unit : commandLine)
        text.push_back(static_cast<char>(unit & 0xFF));

    auto isBlank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    std::vector<std::string> args;
    size_t i = 0;
    const size_t n = text.size();
    while (true) {
        while (i < n && isBlank(text[i]))
            ++i;
        if (i >= n)
            break;
        std::string arg;
        if (text[i] == '"') {
            ++i;
            // Ends at a quote followed by a blank or by the end of the text.
            while (i < n && !(text[i] == '"' && (i + 1 == n || isBlank(text[i + 1]))))
                arg.push_back(text[i++]);
            if (i < n)
                i += 2;  // the closing quote and the blank after it
        } else {
            while (i < n && !isBlank(text[i]))
                arg.push_back(text[i++]);
        }
        args.push_back(std::move(arg));
    }
    return args;
}

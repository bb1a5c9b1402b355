/*
 * Turns the program's arguments into a CommandLineOptions and lists what was wrong with them.
 * ParseCommandLine looks each argument up in one table whose rows say how an option behaves and
 * which member it fills, so a plain value or flag option needs only a row. Trouble is recorded in
 * `problems` and the walk goes on, which leaves the decision to the caller. SplitCommandLine makes
 * such an argument list from a single Windows command-line text.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <ostream>

namespace {

enum class OptionKind { Value, Flag, NoGui, Speed, Help };

// Every option the program knows, in one place. A value option takes the
// next argument whatever it looks like; standing last, it is a file name.
struct OptionRow {
    const char* name;
    const char* alias;  // or nullptr
    OptionKind kind;
    // Value rows set this and Flag rows set `flag`; the parser follows the pointer that the row's
    // kind calls for, so a new row must supply it.
    std::string CommandLineOptions::*value = nullptr;
    bool CommandLineOptions::*flag = nullptr;
};

const OptionRow kOptions[] = {
    {"-t", "--no-gui", OptionKind::NoGui},
    {"-i", "--input", OptionKind::Value, &CommandLineOptions::stl_input_file},
    {"-o", "--output", OptionKind::Value, &CommandLineOptions::gcode_output_file},
    {"-s", "--settings", OptionKind::Value, &CommandLineOptions::settings_file},
    {"--print", nullptr, OptionKind::Value, &CommandLineOptions::print_gcode_file},
    {"--port", nullptr, OptionKind::Value, &CommandLineOptions::print_port},
    {"--speed", nullptr, OptionKind::Speed},
    {"--resume", nullptr, OptionKind::Flag, nullptr, &CommandLineOptions::resume},
    {"--from-layer", nullptr, OptionKind::Value, &CommandLineOptions::from_layer},
    {"--journal", nullptr, OptionKind::Value, &CommandLineOptions::journal_file},
    {"--threads", nullptr, OptionKind::Value, &CommandLineOptions::threads},
    {"--write-settings", nullptr, OptionKind::Value, &CommandLineOptions::write_settings_file},
    {"-h", "--help", OptionKind::Help},
    {"/?", nullptr, OptionKind::Help},
};

const OptionRow* FindOption(const std::string& a)
{
    // The match is exact and case-sensitive, so "--port=X" finds no row.
    for (const OptionRow& row : kOptions)
        if (a == row.name || (row.alias != nullptr && a == row.alias))
            return &row;
    return nullptr;
}

bool TakesValue(OptionKind kind)
{
    return kind == OptionKind::Value || kind == OptionKind::Speed;
}

constexpr long kMaxBaud = 4000000;

// A baud rate is a whole positive number, nothing before or after it; 0 otherwise.
int ParseSpeed(const std::string& text)
{
    // strtol would itself skip leading blanks and accept a sign, so the first character must be a
    // digit.
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return 0;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // *end catches trailing text and errno a number too large for long: "115200" passes, while
    // "115200x", "0" and "4000001" give 0.
    if (*end != '\0' || errno != 0 || value <= 0 || value > kMaxBaud)
        return 0;
    return static_cast<int>(value);
}

// "-x" or "--word": an option's form. "-" alone is a name (standard input to
// many programs), and so is anything else.
bool LooksLikeOption(const std::string& a)
{
    return a.size() > 1 && a[0] == '-';
}
}  // namespace

const char* const kUsageHint = "Run corvane --help for the options.";

std::string StrayOptionProblem(const std::string& argument)
{
    // The parser gets here with a known option only when it takes a value and stands last.
    if (FindOption(argument) != nullptr)
        return "Option " + argument + " needs a value";
    return "Unknown option " + argument;
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    ParsedCommandLine result;
    CommandLineOptions& o = result.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const OptionRow* row = FindOption(a);
        // The next argument is taken whatever it is: "-o -t" names the output "-t" and leaves
        // use_gui true. When nothing follows, the option falls through to the last branch.
        if (row != nullptr && TakesValue(row->kind) && i + 1 < args.size()) {
            const std::string& value = args[++i];
            if (row->kind == OptionKind::Value) {
                o.*(row->value) = value;
                continue;
            }
            o.print_speed = ParseSpeed(value);
            // 0 is also the value for no --speed at all, so a bad rate has to leave a problem
            // behind. The limit in the message is written out and must follow kMaxBaud.
            if (o.print_speed == 0)
                o.problems.push_back("--speed takes a baud rate from 1 to 4000000, not \"" + value + "\"");
        } else if (row != nullptr && row->kind == OptionKind::NoGui) {
            o.use_gui = false;
        } else if (row != nullptr && row->kind == OptionKind::Flag) {
            o.*(row->flag) = true;
        } else if (row != nullptr && row->kind == OptionKind::Help) {
            // Help ends the walk at once; later arguments are not looked at.
            result.show_help = true;
            return result;
        } else {
            // A known option here is a value option standing last. Such a "-s" ends up in
            // stray_options, problems and files, but "part.stl" only in files.
            if (row != nullptr || LooksLikeOption(a)) {
                o.stray_options.push_back(a);
                o.problems.push_back(StrayOptionProblem(a));
            }
            o.files.push_back(a);
        }
    }
    return result;
}

void WriteUsage(std::ostream& out)
{
    // This text is written by hand, not built from kOptions, so a new option needs an entry in
    // both.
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
    // Only the low byte is kept, so U+0141 becomes 0x41, an "A".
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
        // i can be n + 1 here, after a closing quote that ended the text.
        if (i >= n)
            break;
        std::string arg;
        // For "a b" c the loop stops at the second quote, index 4, and i moves on to 6, the c. The
        // inner quote of "a"b" is kept, and without a closing quote the argument takes the rest of
        // the text.
        if (text[i] == '"') {
            ++i;
            // Ends at a quote followed by a blank or by the end of the text.
            while (i < n && !(text[i] == '"' && (i + 1 == n || isBlank(text[i + 1]))))
                arg.push_back(text[i++]);
            if (i < n)
                i += 2;  // the closing quote and the blank after it
        } else {
            // A quote that does not open the argument is an ordinary character: a"b c" gives a"b
            // and c".
            while (i < n && !isBlank(text[i]))
                arg.push_back(text[i++]);
        }
        args.push_back(std::move(arg));
    }
    return args;
}

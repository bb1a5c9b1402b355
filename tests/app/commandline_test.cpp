/*
 * Checks how arguments are parsed, how the usage text is laid out and how a single Windows command
 * line is split into arguments. The parsing and splitting tests walk tables whose rows carry a
 * description that is printed when a check fails, so a new case is usually one more row. The
 * parser's results are looked at from two sides: first the options and file names it yields, then
 * the problems it reports about arguments it could not use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "app/CommandLine.h"

namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, Parsing)
{
    // The columns after args are the expected results, with empty text for an option that was not
    // given. An option that needs a value takes the next argument whatever it looks like: "-i",
    // "-t" makes "-t" the input and leaves the GUI on. With nothing after it, the option itself
    // ends up among the files.
    struct Case {
        const char* what;
        Args args;
        bool gui;
        const char* input;
        const char* output;
        const char* settings;
        Args files;
        bool help;
    } cases[] = {
        {"nothing", {}, true, "", "", "", {}, false},
        {"head-less run", {"-t", "-i", "a.stl", "-o", "a.gcode", "-s", "s.xml"}, false, "a.stl", "a.gcode", "s.xml", {}, false},
        {"long forms", {"--no-gui", "--input", "a.stl", "--output", "o", "--settings", "s"}, false, "a.stl", "o", "s", {}, false},
        {"last value wins", {"-o", "first", "-o", "second"}, true, "", "second", "", {}, false},
        {"a value may start with a dash", {"-i", "-t"}, true, "-t", "", "", {}, false},
        {"value option last becomes a file", {"x.stl", "-i"}, true, "", "", "", {"x.stl", "-i"}, false},
        {"files keep order and duplicates", {"b", "a", "b"}, true, "", "", "", {"b", "a", "b"}, false},
        {"exact match only", {"-T", "--no-gui=1", "-ti"}, true, "", "", "", {"-T", "--no-gui=1", "-ti"}, false},
        {"help stops the walk", {"-t", "-o", "x", "-h", "-i", "y"}, false, "", "x", "", {}, true},
        {"windows help", {"/?"}, true, "", "", "", {}, true},
        {"long help", {"a", "--help"}, true, "", "", "", {"a"}, true},
    };
    for (const Case& c : cases) {
        ParsedCommandLine p = ParseCommandLine(c.args);
        EXPECT_EQ(p.show_help, c.help) << c.what;
        // In the help rows only show_help is compared; their other columns are not checked.
        if (c.help)
            continue;  // the process exits; nothing else matters
        EXPECT_EQ(p.options.use_gui, c.gui) << c.what;
        EXPECT_EQ(p.options.stl_input_file, c.input) << c.what;
        EXPECT_EQ(p.options.gcode_output_file, c.output) << c.what;
        EXPECT_EQ(p.options.settings_file, c.settings) << c.what;
        EXPECT_EQ(p.options.files, c.files) << c.what;
    }
}

TEST(CommandLine, UsageText)
{
    std::ostringstream out;
    WriteUsage(out);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    // getline drops the line breaks and adds no extra line after the final one.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The checks below use the first seven lines and the last four, so eleven keeps the two groups
    // from overlapping and every index within range.
    ASSERT_GE(lines.size(), 11u);
    EXPECT_EQ(lines[0], "Usage: corvane [OPTION]... [FILE]...");
    EXPECT_EQ(lines[1], "Start reprap control software and load [FILES]");
    EXPECT_EQ(lines[2], "Options:");
    EXPECT_EQ(lines[3], "  -t, --no-gui           act as a head-less renderer");
    EXPECT_EQ(lines[6], "  -s, --settings [file]  read render settings [file]");
    // Counted from the end, so that options added in the middle do not shift these checks.
    EXPECT_EQ(lines[lines.size() - 4], "  -h, --help             show this help");
    EXPECT_EQ(lines[lines.size() - 3], "");
    EXPECT_NE(lines[lines.size() - 2].find("issue tracker"), std::string::npos);
    // An empty last line appears only when the text ends in two line breaks, so the usage closes
    // with a blank line.
    EXPECT_EQ(lines.back(), "");
    EXPECT_EQ(out.str().back(), '\n');
}

TEST(CommandLine, SplittingWindowsText)
{
    // A quote opens an argument only at the start of a word, and closes it only before a blank or
    // the end of the text. In "a"b c" d the quote after a is followed by b and stays, while the
    // one after c is followed by a blank and closes, giving a"b c and then d.
    struct Case {
        const char* what;
        // Each 16-bit unit keeps just its low byte: 0x0141 becomes 0x41, the letter A, and 0x00e9
        // becomes the single byte 0xe9.
        std::u16string text;
        // Empty quotes count as an argument of their own, whereas a run of blanks yields none.
        Args args;
    } cases[] = {
        {"empty", u"", {}},
        {"blanks only", u" \t\r\n", {}},
        {"plain words", u"-t  -i\tmodel.stl", {"-t", "-i", "model.stl"}},
        {"quoted with blanks", u"-i \"C:/my models/a b.stl\" -t", {"-i", "C:/my models/a b.stl", "-t"}},
        {"quote inside a word stays", u"say\"hi\" x", {"say\"hi\"", "x"}},
        {"quote not followed by a blank stays", u"\"a\"b c\" d", {"a\"b c", "d"}},
        {"empty quotes", u"\"\" x", {"", "x"}},
        {"quoted at the end", u"x \"last one\"", {"x", "last one"}},
        {"unclosed quote runs to the end", u"\"open ended text", {"open ended text"}},
        {"units narrowed to their low byte", u"\u00e9t\u0141", {"\xe9t\x41"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandLine(c.text), c.args) << c.what;
}

}  // namespace

namespace {

// What the parser did not understand: each problem once, in order, and the
// arguments like options that were no option, which stay file names too.
TEST(CommandLine, ProblemsNameWhatWasNotUnderstood)
{
    struct Case {
        const char* what;
        Args args;
        // Compared whole, so the wording, the order and the number of messages all matter.
        Args problems;
        // A value option left without its value is both a problem and a stray. A refused speed is
        // only a problem, because the option itself was recognised.
        Args stray;
    } cases[] = {
        {"known options only", {"-t", "--resume", "--from-layer", "3", "--journal", "j", "-i", "a.stl"}, {}, {}},
        {"an unknown option", {"-t", "--bogus", "-i", "m.stl"}, {"Unknown option --bogus"}, {"--bogus"}},
        {"an unknown option with a value", {"--frobnicate", "3"}, {"Unknown option --frobnicate"}, {"--frobnicate"}},
        {"mistyped options", {"--resum", "--thread", "4"}, {"Unknown option --resum", "Unknown option --thread"},
         {"--resum", "--thread"}},
        {"a value option last", {"-t", "-o"}, {"Option -o needs a value"}, {"-o"}},
        {"a dash alone is a name", {"-"}, {}, {}},
        {"speeds that are no baud rate",
         {"--speed", "abc", "--speed", "0", "--speed", "-1", "--speed", "99999999999", "--speed", "+9600"},
         {"--speed takes a baud rate from 1 to 4000000, not \"abc\"",
          "--speed takes a baud rate from 1 to 4000000, not \"0\"",
          "--speed takes a baud rate from 1 to 4000000, not \"-1\"",
          "--speed takes a baud rate from 1 to 4000000, not \"99999999999\"",
          "--speed takes a baud rate from 1 to 4000000, not \"+9600\""},
         {}},
    };
    for (const auto& c : cases) {
        // Adds the row's description to every failure in this pass, including those of the inner
        // loop.
        SCOPED_TRACE(c.what);
        const ParsedCommandLine p = ParseCommandLine(c.args);
        EXPECT_EQ(p.options.problems, c.problems);
        EXPECT_EQ(p.options.stray_options, c.stray);
        // Each stray only has to occur somewhere among the files; their order is not checked here.
        for (const std::string& stray : c.stray)
            EXPECT_NE(std::find(p.options.files.begin(), p.options.files.end(), stray), p.options.files.end());
    }
    // The journal's value begins with a dash and is still taken as a value, and the layer number
    // is kept as text.
    const ParsedCommandLine resume = ParseCommandLine({"--resume", "--from-layer", "7", "--journal", "-j"});
    EXPECT_TRUE(resume.options.resume);
    EXPECT_EQ(resume.options.from_layer, "7");
    EXPECT_EQ(resume.options.journal_file, "-j");
}

}  // namespace

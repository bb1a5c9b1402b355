/*
 * Checks how the printing options are parsed and how they appear in the usage text. A table of
 * argument lists goes through ParseCommandLine, and a second test looks for the option lines in
 * what WriteUsage prints.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/CommandLine.h"

namespace {

TEST(CommandLinePrint, Options)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* gcode;
        const char* port;
        // 0 means no usable speed was given: the option is absent, or its value is not a number,
        // is negative or has trailing letters.
        int speed;
        std::vector<std::string> files;
    } cases[] = {
        {"head-less print", {"-t", "--print", "part.gcode", "--port", "/dev/ttyUSB0", "--speed", "115200"},
         "part.gcode", "/dev/ttyUSB0", 115200, {}},
        {"speed from the settings", {"--print", "a.gcode", "--port", "/dev/serial/by-id/usb-x"}, "a.gcode",
         "/dev/serial/by-id/usb-x", 0, {}},
        {"a speed that is no number", {"--speed", "fast"}, "", "", 0, {}},
        {"no negative or partial speeds", {"--speed", "-9600", "--speed", "9600x"}, "", "", 0, {}},
        {"value missing at the end", {"--print"}, "", "", 0, {"--print"}},
        {"speed missing at the end", {"--speed"}, "", "", 0, {"--speed"}},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine p = ParseCommandLine(c.args);
        EXPECT_EQ(p.options.print_gcode_file, c.gcode) << c.what;
        EXPECT_EQ(p.options.print_port, c.port) << c.what;
        EXPECT_EQ(p.options.print_speed, c.speed) << c.what;
        // Shows where the words went: a rejected value such as "fast" is still consumed by
        // --speed, while an option with no value after it is itself kept as a file.
        EXPECT_EQ(p.options.files, c.files) << c.what;
    }
}

TEST(CommandLinePrint, UsageLinesFollowTheSettingsLine)
{
    std::ostringstream out;
    WriteUsage(out);
    const std::string text = out.str();
    // Searched for as one block, so the order of the four lines and their spacing count too.
    const std::string expected =
        "  -s, --settings [file]  read render settings [file]\n"
        "      --print [file]     print gcode [file] on the printer (with -t)\n"
        "      --port [port]      the printer's serial port for --print\n"
        "      --speed [baud]     baud rate for --print (default: the setting)\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

}  // namespace

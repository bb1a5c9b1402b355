/*
 * Runs the built-in Lua script and compares its output with known lines, then checks the wording
 * and indentation of the script text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptTest.h"
#include "script/DefaultScript.h"

namespace {

// A final newline adds no empty line, while empty lines in between are kept.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find('\n', pos);
        lines.push_back(text.substr(pos, end - pos));
        pos = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST_F(ScriptTest, DefaultScriptDrawsTheSpiralVase)
{
    // This old text must be gone afterwards, as the feed line is expected first.
    app.console.result.SetText("G1 X500 Y500\n");
    Run(DefaultLuaScript());
    EXPECT_TRUE(alerts.messages.empty()) << alerts.messages[0];

    const std::vector<std::string> lines = Lines(Result());
    ASSERT_EQ(lines.size(), 1u + 118 * 32) << "118 layers of 32 points after the feed line";
    EXPECT_EQ(lines[0], "G1 F2600");
    EXPECT_EQ(lines[1], "G1 X70.000000 Y120.000000 Z0.000000 F2600 E0.000000");
    EXPECT_EQ(lines[2], "G1 X79.933467 Y119.003329 Z0.000000 F2600 E9.983342");
    // A new layer starts without extruding on the way up.
    EXPECT_EQ(lines[33], "G1 X70.000000 Y119.995556 Z0.400000 F2600 E309.483592");
    // The last of 118 layers lies at 117 x 0.4 = 46.8.
    EXPECT_EQ(lines.back(), "G1 X69.955148 Y70.537939 Z46.800000 F2600 E23365.985178");
    EXPECT_EQ(Moves(), 1u + 118 * 32) << "the feed line is a move too";
    EXPECT_FLOAT_EQ(app.process.gcode.Max.z, 46.8f);
}

TEST(DefaultScript, ReadsAsItsOwnCommentsSay)
{
    const std::string& script = DefaultLuaScript();
    // Searching backwards from position 0 can match only at the start.
    EXPECT_EQ(script.rfind("--Clear existing gcode\nbase:ClearGCode()\n", 0), 0u);
    for (const char* comment : {"-- Set start speed for acceleration firmware\n", "--how much to extrude\n",
                                "-- Make gcode string\n", "-- Add gcode to gcode result\n"})
        EXPECT_NE(script.find(comment), std::string::npos) << comment;
    EXPECT_NE(script.find("\n\t\tbase:AddText(s)\n"), std::string::npos) << "the body is indented with tabs";
    EXPECT_EQ(script.find("    "), std::string::npos) << "no spaces for indentation";
}

}  // namespace

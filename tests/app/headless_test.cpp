// The head-less road, run as a process without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "HeadlessRun.h"
#include "SharedModels.h"
#include "app/AppController.h"
#include "gcode/ProgramTime.h"

namespace {

using Headless = HeadlessRun;

// Runs the built program as a child process in a scratch folder and judges it by its exit code,
// its output streams and the files it leaves. Where the content matters, the same work is repeated
// inside the test process, by a controller or the time estimator, and the two results are
// compared. Both sides therefore have to start from the same default settings, except where a test
// passes a settings file.
TEST_F(Headless, ExitCodes)
{
    EXPECT_EQ(Run("-t"), 0) << "no input: nothing to do";

    EXPECT_EQ(Run("-t -i box.stl"), 0) << "no output file asked for";

    EXPECT_EQ(Run("-t -i missing.stl -o out.gcode"), 3);
    EXPECT_NE(Stderr().find("Error reading file: missing.stl"), std::string::npos) << Stderr();
    EXPECT_FALSE(Exists(dir + "/out.gcode"));

    ASSERT_TRUE(WriteTestFile(dir + "/empty.stl", ""));
    EXPECT_EQ(Run("-t -i empty.stl -o out.gcode"), 3) << "a model without facets";
    EXPECT_FALSE(Exists(dir + "/out.gcode"));

    // A result that cannot be written gives 1, while input that cannot be read gives 3 as above.
    EXPECT_EQ(Run("-t -i box.stl -o no/such/folder/out.gcode"), 1);

    EXPECT_EQ(Run("-h"), 1);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text begins with the usage line.
    EXPECT_EQ(Stderr().rfind("Usage: corvane [OPTION]... [FILE]...\n", 0), 0u);
}

TEST_F(Headless, WritesTheResultTextWhole)
{
    // A tall, wide box makes a program far beyond one 131072-character piece.
    const std::string tall = dir + "/tall.stl";
    ASSERT_TRUE(WriteTestFile(tall, BinaryStl(BoxFacets(Vector3f(0, 0, 0), Vector3f(100, 100, 60)))));
    ASSERT_EQ(Run("-t -i tall.stl -o out.gcode"), 0) << Stderr();
    const std::string written = ReadText(dir + "/out.gcode");
    EXPECT_GT(written.size(), 3u * 131072u);

    AppController controller;  // the same conversion in this process
    ASSERT_TRUE(controller.ReadStl(tall));
    ASSERT_TRUE(controller.ConvertToGCode());
    EXPECT_EQ(written, controller.console.result.Ref());
    // The status comes from grep, the last command of the pipe. It exits with 1 when nothing
    // matches, which system() returns as 1 * 256; a leftover file would give 0.
    EXPECT_EQ(std::system(("ls '" + dir + "' | grep -q tmp-").c_str()), 256) << "no temporary file left";
}

TEST_F(Headless, SettingsFileIsRead)
{
    ASSERT_TRUE(WriteTestFile(dir + "/s.xml",
                              "<?xml version=\"1.0\" ?>\n<root>\n<ProcessController LayerThickness=\"1.000000\" "
                              "GCodeStartText=\"; my start\" GCodeEndText=\"; my end\"/>\n</root>\n"));
    ASSERT_EQ(Run("-t -i box.stl -s s.xml -o out.gcode"), 0) << Stderr();
    const std::string text = ReadText(dir + "/out.gcode");
    EXPECT_EQ(text.rfind("; my start\n", 0), 0u) << text.substr(0, 200);
    // The end text is 8 characters and its newline the ninth, so nothing may follow it.
    EXPECT_EQ(text.substr(text.size() - 9), "; my end\n");
    EXPECT_NE(text.find("Z2.5"), std::string::npos) << "1 mm layers: 0.5, 1.5, 2.5";
    // Layers lie at half their thickness, so Z0.2 would belong to a first layer of 0.4 mm and show
    // that the setting was not applied.
    EXPECT_EQ(text.find("Z0.2"), std::string::npos);
}

TEST_F(Headless, RefusedConversionWritesNothing)
{
    ASSERT_TRUE(WriteTestFile(dir + "/s.xml",
                              "<?xml version=\"1.0\" ?>\n<root>\n<ProcessController LayerThickness=\"0.000000\"/>\n</root>\n"));
    EXPECT_EQ(Run("-t -i box.stl -s s.xml -o out.gcode"), 6);
    EXPECT_NE(Stderr().find("layer thickness"), std::string::npos) << Stderr();
    EXPECT_FALSE(Exists(dir + "/out.gcode"));
}

TEST_F(Headless, ConversionSaysHowLongThePrintTakes)
{
    ASSERT_EQ(Run("-t -i box.stl -o out.gcode"), 0) << Stderr();
    // Kept in a named string because the match results point into it.
    const std::string out = Stdout();
    std::smatch m;
    // Groups 2 to 4 are hours, minutes and seconds, 5 the length and 6 the weight; group 1 only
    // ties the match to the start of a line.
    const std::regex line(R"((^|\n)Estimated print time: (\d+):(\d\d):(\d\d), filament (\d+) mm \((\d+\.\d) g\)\n)");
    ASSERT_TRUE(std::regex_search(out, m, line)) << out;
    const ProgramTime time = EstimateProgramTime(ReadText(dir + "/out.gcode"), MotionLimits{});
    const double shown = std::stoi(m[2]) * 3600 + std::stoi(m[3]) * 60 + std::stoi(m[4]);
    // The line shows whole seconds, so rounding may move it by half a second; likewise 0.05 for
    // the single decimal of the weight.
    EXPECT_NEAR(shown, time.seconds, 0.5) << "the line is the estimate of the file written";
    EXPECT_GT(shown, 60) << "a 30 x 20 x 3 mm box takes minutes";
    EXPECT_NEAR(std::stod(m[5]), time.filament, 0.5);
    EXPECT_NEAR(std::stod(m[6]), FilamentGrams(time.filament, 3.0, 1.24), 0.05);

    // The printer's limits and the filament come from the settings.
    ASSERT_TRUE(WriteTestFile(dir + "/slow.xml",
                              "<?xml version=\"1.0\" ?>\n<root>\n<ProcessController PrinterAcceleration=\"50\" "
                              "FilamentDiameter=\"1.75\" FilamentDensity=\"1.04\"/>\n</root>\n"));
    ASSERT_EQ(Run("-t -s slow.xml -i box.stl -o slow.gcode"), 0) << Stderr();
    std::smatch slow;
    const std::string slowOut = Stdout();
    ASSERT_TRUE(std::regex_search(slowOut, slow, line)) << slowOut;
    const double slowShown = std::stoi(slow[2]) * 3600 + std::stoi(slow[3]) * 60 + std::stoi(slow[4]);
    // Acceleration costs time only while the speed changes, so a limit twenty times lower does not
    // make the print twenty times longer.
    EXPECT_GT(slowShown, shown * 1.2) << "50 mm/s^2 instead of 1000";
    EXPECT_EQ(slow[5], m[5]) << "the same filament";
    // The length is unchanged, but the weight falls to about 0.29 of the first: 1.75² * 1.04
    // against 3² * 1.24.
    EXPECT_NEAR(std::stod(slow[6]), FilamentGrams(time.filament, 1.75, 1.04), 0.05);
    EXPECT_EQ(ReadText(dir + "/slow.gcode"), ReadText(dir + "/out.gcode")) << "the program is the same";
}

}  // namespace

// Choosing the layer to take a print up again from, the refusals, and the
// prologue that brings a printer that lost its state back to the layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "printer/ResumePlan.h"

namespace {

// Three layers at lines 2, 5 and 8.
const char* const kProgram =
    "G28\n"                 // 0
    "M104 S200\n"           // 1
    "G1 Z0.2 F600\n"        // 2 layer 0
    "G1 X1 Y1 E1 F1800\n"   // 3
    "G1 X2 Y1 E2\n"         // 4
    "G1 Z0.4 F600\n"        // 5 layer 1
    "G1 X3 Y1 E3 F1800\n"   // 6
    "M106 S128\n"           // 7
    "G1 Z0.6 F600\n"        // 8 layer 2
    "G1 X4 Y1 E4 F1800\n";  // 9

// Builds the journal of a print that broke off. The hash is taken from the program passed in, so a
// test gets a "changed" file by giving ChooseResume a different text. lastAcked counts program
// lines from 0, as numbered in kProgram, and -1 means that none was acknowledged.
JournalContents Unfinished(const std::string& program, int lastAcked)
{
    JournalContents j;
    j.exists = true;
    j.hasJob = true;
    j.job.hash = ProgramHash(program);
    j.lastAcked = lastAcked;
    return j;
}

TEST(ResumeChoice, LayerToPrintFrom)
{
    const ProgramLayers layers = IndexLayers(kProgram);
    // An ASSERT, because the loop below indexes layers.layers with the expected layer number.
    ASSERT_EQ(layers.layers.size(), 3u);
    struct Case {
        const char* what;
        int lastAcked;
        // -1 leaves the choice to the journal. Any other value wins over lastAcked, even for a
        // layer the print had not reached, as in the last row.
        int fromLayer;
        int layer;
    } cases[] = {
        {"nothing acknowledged yet", -1, -1, 0},
        {"stopped in the start text", 1, -1, 0},
        {"the first line of a layer acknowledged", 5, -1, 1},
        {"within a layer: the whole layer again", 7, -1, 1},
        {"the last line", 9, -1, 2},
        {"another layer asked for", 9, 0, 0},
        {"the last layer asked for", 1, 2, 2},
    };
    for (const Case& c : cases) {
        const ResumeChoice r = ChooseResume("part.gcode", kProgram, layers, Unfinished(kProgram, c.lastAcked), c.fromLayer);
        EXPECT_EQ(r.problem, ResumeChoice::Problem::None) << c.what << ": " << r.message;
        EXPECT_EQ(r.layer.number, c.layer) << c.what;
        EXPECT_EQ(r.layer.line, layers.layers[c.layer].line) << c.what;
        EXPECT_EQ(r.layerCount, 3) << c.what;
    }
}

TEST(ResumeChoice, Refusals)
{
    const ProgramLayers layers = IndexLayers(kProgram);
    JournalContents finished = Unfinished(kProgram, 9);
    // This flag is what marks the print as done. The test above resumes at layer 2 with the same
    // lastAcked of 9, so an acknowledged last line alone does not count as finished.
    finished.finished = true;
    // The added line comes after the last layer and leaves the layer starts where they were, so
    // the hash is what tells the two programs apart.
    const std::string changed = std::string(kProgram) + "M84\n";
    struct Case {
        const char* what;
        std::string program;
        JournalContents journal;
        int fromLayer;
        ResumeChoice::Problem problem;
        const char* message;
    } cases[] = {
        {"no journal", kProgram, JournalContents{}, -1, ResumeChoice::Problem::NoUnfinishedPrint,
         "No unfinished print of part.gcode to resume"},
        {"a finished print", kProgram, finished, -1, ResumeChoice::Problem::NoUnfinishedPrint,
         "No unfinished print of part.gcode to resume"},
        {"a finished print, a layer asked for", kProgram, finished, 1, ResumeChoice::Problem::NoUnfinishedPrint,
         "No unfinished print of part.gcode to resume"},
        {"the file changed", changed, Unfinished(kProgram, 5), -1, ResumeChoice::Problem::Changed,
         "part.gcode has changed since the print that the journal records"},
        {"a layer beyond the file", kProgram, Unfinished(kProgram, 5), 3, ResumeChoice::Problem::LayerOutOfRange,
         "Layer 3 is beyond part.gcode, which has 3 layers (0 to 2)"},
        {"nothing that prints", "G28\nG1 Z5\n", Unfinished("G28\nG1 Z5\n", 1), -1, ResumeChoice::Problem::NoLayers,
         "part.gcode has no layers to resume from"},
    };
    for (const Case& c : cases) {
        // Indexed anew for each case because the programs differ. "G28\nG1 Z5\n" moves in Z but
        // extrudes nothing, so it yields no layers, and its journal carries the matching hash so
        // that the refusal is not the one for a changed file.
        const ProgramLayers programLayers = IndexLayers(c.program);
        const ResumeChoice r = ChooseResume("part.gcode", c.program, programLayers, c.journal, c.fromLayer);
        EXPECT_EQ(r.problem, c.problem) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
    }
}

// Returns the first match, or lines.size() if there is none. An absent line therefore compares as
// later than every line found, so check for presence before reading anything into the order.
size_t IndexOf(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// The order matters more than the lines: the nozzle leaves the part before it
// heats and before anything moves in X or Y, and comes down only above the
// layer's start.
TEST(ResumePrologue, BringsThePrinterBackToTheLayer)
{
    LayerStart l;
    l.number = 7;
    l.line = 812;
    l.z = 3.0;
    l.e = 1234.56789;
    l.feed = 1800;
    l.fan = 128;
    l.hotend = 205;
    l.bed = 60;
    l.xyKnown = true;
    l.x = 41.3373;
    l.y = 24.7687;
    // The two feeds differ from each other and from the layer's 1800, so the F in each expected
    // line shows which setting it came from.
    PrologueSettings s;
    s.zFeed = 120;
    s.xyFeed = 6000;
    const std::vector<std::string> p = ResumePrologue(l, s);
    const size_t n = p.size();
    // The printer has lost its position, so G92 declares the current height to be the layer's z.
    // The lift relies on that: with the default lift, Z3 becomes Z5.
    const size_t setPosition = IndexOf(p, "G92 Z3 E1234.56789");
    const size_t lift = IndexOf(p, "G1 Z5 F120");
    // The axes are named because a bare G28 homes Z as well, which would drive the nozzle down
    // towards the part.
    const size_t home = IndexOf(p, "G28 X0 Y0");
    const size_t travel = IndexOf(p, "G1 X41.3373 Y24.7687 F6000");
    const size_t down = IndexOf(p, "G1 Z3 F120");
    const size_t waitHotend = IndexOf(p, "M109 S205");
    const size_t waitBed = IndexOf(p, "M190 S60");
    for (size_t at : {setPosition, lift, home, travel, down, waitHotend, waitBed})
        ASSERT_LT(at, n) << ::testing::PrintToString(p);
    EXPECT_LT(setPosition, lift);
    EXPECT_LT(lift, waitHotend);
    EXPECT_LT(lift, waitBed);
    EXPECT_LT(waitHotend, home);
    EXPECT_LT(waitBed, home);
    EXPECT_LT(home, travel);
    EXPECT_LT(travel, down);
    // F stays in force until the next one, so the layer's own feed has to come after the
    // prologue's moves at 120 and 6000.
    EXPECT_LT(down, IndexOf(p, "G1 F1800"));
    EXPECT_LT(IndexOf(p, "M106 S128"), n);
    // Absolute extrusion has to be in force before G92 gives E its absolute value.
    EXPECT_LT(IndexOf(p, "M82"), setPosition);
    // Z is never homed: no G28 but the one for X and Y.
    for (const std::string& line : p)
        EXPECT_TRUE(line.rfind("G28", 0) != 0 || line == "G28 X0 Y0") << line;
}

TEST(ResumePrologue, WhatTheLayerLacksIsLeftOut)
{
    LayerStart l;
    l.z = 0.6;
    l.e = 27.635;
    // With relative E the stored 27.635 has no use, and G92 sets E0 instead.
    l.relativeE = true;
    l.relativeXYZ = true;
    const std::vector<std::string> p = ResumePrologue(l, PrologueSettings{});
    EXPECT_LT(IndexOf(p, "M83"), IndexOf(p, "G92 Z0.6 E0"));  // relative E counts from 0
    EXPECT_EQ(IndexOf(p, "M107"), p.size() - 2);             // the fan was off
    // G91 has to come last because the prologue's own moves are written in absolute coordinates;
    // after G91, "G1 Z0.6" would raise the nozzle by 0.6 instead of going to that height.
    EXPECT_EQ(p.back(), "G91");                              // and the moves relative
    for (const std::string& line : p) {
        EXPECT_EQ(line.find("M104"), std::string::npos) << "no temperature was set";
        EXPECT_EQ(line.find("M109"), std::string::npos);
        EXPECT_EQ(line.find("M190"), std::string::npos);
        // In "G28 X0 Y0" the X stands at index 4. Every other line must have no X at all, since
        // xyKnown was not set.
        EXPECT_EQ(line.find("X"), line.rfind("G28", 0) == 0 ? 4u : std::string::npos)
            << "no travel to an unknown place: " << line;
    }
    LayerStart on = l;
    // The extruder is switched off first, with M103, and on again with M101 once the nozzle is
    // back down at the layer's height. The F70 in that move is the default zFeed.
    on.extruderOn = true;
    const std::vector<std::string> withExtruder = ResumePrologue(on, PrologueSettings{});
    EXPECT_EQ(withExtruder.front(), "M103");
    EXPECT_LT(IndexOf(withExtruder, "G1 Z0.6 F70"), IndexOf(withExtruder, "M101"));
}

// Heights are written without trailing zeros but keep the decimals they have: 2.6 stays "2.6" and
// 0.25 is not rounded to one place.
TEST(ResumeLabel, SaysLayerAndHeight)
{
    LayerStart l;
    l.number = 12;
    l.z = 2.6;
    EXPECT_EQ(ResumeLabel(l), "Resume from layer 12 (z = 2.6 mm)");
    l.z = 0.25;
    EXPECT_EQ(ResumeLabel(l), "Resume from layer 12 (z = 0.25 mm)");
}

}  // namespace

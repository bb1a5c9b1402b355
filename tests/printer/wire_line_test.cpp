#include <gtest/gtest.h>

#include "printer/ProgressLabel.h"
#include "printer/WireLine.h"

namespace {

TEST(WireLine, NumberedLines)
{
    // A wire text ending in the star leaves its checksum to be computed below; the others are
    // compared whole.
    struct Case {
        int number;
        const char* text;
        double speed, extrusion;
        const char* wire;
    } cases[] = {
        {-1, "M110", 1, 1, " N-1 M110 *15"},
        {0, "G21", 1, 1, " N0 G21 *26"},
        {12, "G1 X10 Y20 F1500 ; perimeter", 1, 1, " N12 G1 X10 Y20 F1500 *123"},
        // tab removed, comment and the blank before it cut
        {3, "G1\tX5 ; move", 1, 1, " N3 G1X5 *"},
        // the rewrite leaves a blank at the end, the wire line has none before " *"
        {5, "G1 F1000", 1.5, 1, " N5 G1 F1500 *"},
        {6, "G1 X1 F1000 E2", 1.5, 2, " N6 G1 X1 F1500 E4 *"},
        {7, "G1 X1\xC3\xA9 (note)", 1, 1, " N7 G1 X1 note *"},
    };
    for (const Case& c : cases) {
        const std::string wire = MakeNumberedLine(c.text, c.number, c.speed, c.extrusion);
        const std::string head = c.wire;
        ASSERT_EQ(wire.substr(0, wire.find('*') + 1), head.substr(0, head.find('*') + 1)) << c.text;
        // The checksum is the XOR of every byte before the star, blank included.
        int sum = 0;
        // For " N0 G21 " the three blanks give 32, "N0" gives 126 and "G21" gives 68, which
        // combine to 26.
        for (char ch : head.substr(0, head.find('*')))
            sum ^= static_cast<unsigned char>(ch);
        EXPECT_EQ(wire.substr(wire.find('*') + 1), std::to_string(sum)) << c.text;
        if (head.back() != '*') {
            EXPECT_EQ(wire, head);
        }
    }
    EXPECT_EQ(MakeNumberedLine("G1\tX5 ; move", 3, 1, 1), " N3 G1X5 *70");
}

// Lines copied from a numbered stream: their own number and checksum go, so
// the line is numbered once and its checksum is ours.
TEST(WireLine, ALineThatCarriesItsOwnNumberIsNumberedOnce)
{
    struct Case {
        const char* text;
        const char* cleaned;
    } cases[] = {
        {"N5 G1 X1*99", "G1 X1"},
        {"N5 G1 X1 *99 ; copied", "G1 X1"},
        {"  N123 M104 S200", "M104 S200"},
        {"G1 X1*99", "G1 X1"},
        {"N7*12", ""},
        {"N5", ""},
        // not numbering of their own
        {"NOTE", "NOTE"},
        {"G1 X1 N5", "G1 X1 N5"},
        {"M117 3*4=12", "M117 3*4=12"},
        {"M117 five*", "M117 five*"},
        {" G1 X1", " G1 X1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CleanLineText(c.text), c.cleaned) << c.text;
    }
    EXPECT_EQ(MakeNumberedLine("N5 G1 X1*99", 0, 1, 1), MakeNumberedLine("G1 X1", 0, 1, 1));
    EXPECT_EQ(MakeNumberedLine("N5 G1 X1*99", 0, 1, 1).find("N5"), std::string::npos);
}

TEST(WireLine, MultiplierRewrites)
{
    // A changed word at the end of the line gains a blank, while a multiplier of 1 or a missing
    // letter leaves the text untouched.
    struct Case {
        const char* text;
        char letter;
        double multiplier;
        const char* result;
    } cases[] = {
        {"G1 X1 F1000 E2", 'F', 1.5, "G1 X1 F1500 E2"},
        {"G1 F1000", 'F', 1.5, "G1 F1500 "},
        {"G1 X1 E2.5 F100", 'E', 2, "G1 X1 E5 F100"},
        {"G1 X1 Y2", 'F', 1.5, "G1 X1 Y2"},
        {"G1 X1 F1000", 'F', 1.0, "G1 X1 F1000"},
        {"G1 Fx", 'F', 2, "G1 F-2 "},  // not a number counts as -1
        {"G1 F1000 X2", 'F', 0.1, "G1 F100 X2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyMultiplier(c.text, c.letter, c.multiplier), c.result) << c.text;
}

TEST(ProgressLabel, TimeLeft)
{
    struct Case {
        double seconds;
        const char* label;
    } cases[] = {
        {4800, " 1h20m"}, {36000 + 59, "10h0m"}, {720, "12m"}, {205, " 3m25s"},
        {40, " 0m40s"},   {301, " 5m1s"},        {300, "Progress"}, {0, "Progress"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressLabel(c.seconds), c.label) << c.seconds;
    EXPECT_DOUBLE_EQ(RemainingSeconds(0.5, 3, 10), 7.0);    // one line a second at first
    // 100 lines in 10 seconds are ten a second, so the 200 lines left take 20 seconds.
    EXPECT_DOUBLE_EQ(RemainingSeconds(10.0, 100, 300), 20.0);
}

}  // namespace

/*
 * Pins down how one line of G-code text becomes commands and how its numbers are read. ParseLine
 * appends to a list, returns how many commands it added, and keeps the current position in a
 * vector owned by the caller, so lines that belong together must share that vector. Feed and E
 * start afresh on each line, as 0 and -1. ParseFloat answers -1 when there is no number, the same
 * value that a missing E has.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gcode/CommandParser.h"

namespace {

// Checks on each call that the returned count equals the number of commands appended. This has to
// be an EXPECT, because the ASSERT macros need a function returning void.
std::vector<Command> Parse(const std::string& line, Vector3f& last)
{
    std::vector<Command> out;
    int n = ParseLine(line, last, out);
    EXPECT_EQ(static_cast<size_t>(n), out.size()) << line;
    return out;
}

// Starts from the origin each time, for lines that must not depend on an earlier one.
std::vector<Command> Parse(const std::string& line)
{
    Vector3f last(0, 0, 0);
    return Parse(line, last);
}

// Compares exactly, without a tolerance. The last check holds even for a line with a remark: the
// parser does not store it in the command.
void ExpectAt(const Command& c, CommandKind kind, float x, float y, float z, float f, float e)
{
    EXPECT_EQ(c.kind, kind);
    EXPECT_EQ(c.where.x, x);
    EXPECT_EQ(c.where.y, y);
    EXPECT_EQ(c.where.z, z);
    EXPECT_EQ(c.f, f);
    EXPECT_EQ(c.e, e);
    EXPECT_TRUE(c.comment.empty());
}

}  // namespace

TEST(ParseLine, MissingAxesKeepThePreviousMoveAndFeedAndEAreNotModal)
{
    Vector3f last(0, 0, 0);
    auto first = Parse("G1 X10 Y20 F300 E2", last);
    ASSERT_EQ(first.size(), 1u);
    ExpectAt(first[0], CommandKind::LinearMove, 10, 20, 0, 300, 2);
    // Only z is given, so x and y stay at 10 and 20, while f falls back to 0 and e to -1 instead
    // of repeating 300 and 2.
    auto second = Parse("G1 Z5", last);
    ASSERT_EQ(second.size(), 1u);
    ExpectAt(second[0], CommandKind::LinearMove, 10, 20, 5, 0, -1);
}

TEST(ParseLine, MovesFarBelowTheBedAreDroppedAndLeaveThePositionAlone)
{
    // The limit is -100 for x and for y: -100.5 is dropped, -99 kept. If a dropped move changed
    // last, later lines that omit an axis would inherit a place no command holds.
    Vector3f last(0, 0, 0);
    Parse("G1 X10 Y20", last);
    EXPECT_TRUE(Parse("G0 X-150 Y10", last).empty());
    EXPECT_TRUE(Parse("G1 X5 Y-100.5", last).empty());
    EXPECT_EQ(last, Vector3f(10, 20, 0));
    auto kept = Parse("G1 X-99 Y-99", last);
    ASSERT_EQ(kept.size(), 1u);
    ExpectAt(kept[0], CommandKind::LinearMove, -99, -99, 0, 0, -1);
    // The unit switch of a dropped move is still reported.
    auto units = Parse("G21G1 X-200", last);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].kind, CommandKind::MetricUnits);
}

TEST(ParseLine, CommandWordIsMatchedAsASubstring)
{
    struct Case { const char* line; std::vector<CommandKind> kinds; };
    // Only the first word is searched: "(G1 X10" gives a move, "(remark) G1 X10" none. A semicolon
    // anywhere in that word suppresses it, as ";G1" and "G1;note" show, and the letter's case
    // counts.
    const Case cases[] = {
        {"G1 X1", {CommandKind::LinearMove}},
        {"G0 X1", {CommandKind::RapidMove}},
        {"G01 X1", {CommandKind::RapidMove}},  // holds "G0", not "G1"
        {"G00 X1", {CommandKind::RapidMove}},
        {"G10 X1", {CommandKind::LinearMove}},
        {"G11 X1", {CommandKind::LinearMove}},
        {"(G1 X10", {CommandKind::LinearMove}},
        {"G21", {CommandKind::MetricUnits}},
        {"G21G1 X5", {CommandKind::MetricUnits, CommandKind::LinearMove}},
        {"g1 X1", {}},
        {"G28 X0", {}},
        {"G20", {}},
        {"M104 S200", {}},
        {";G1 X10", {}},
        {"G1;note X10", {}},
        {"(remark) G1 X10", {}},
        {"", {}},
        {"   \t  ", {}},
    };
    for (const Case& c : cases) {
        auto got = Parse(c.line);
        ASSERT_EQ(got.size(), c.kinds.size()) << '"' << c.line << '"';
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_EQ(got[k].kind, c.kinds[k]) << '"' << c.line << '"';
    }
    auto both = Parse("G21G1 X5");
    ExpectAt(both[0], CommandKind::MetricUnits, -1, -1, -1, 0, -1);
    ExpectAt(both[1], CommandKind::LinearMove, 5, 0, 0, 0, -1);
}

TEST(ParseLine, EveryWordWithAnAxisLetterCountsCommentsIncluded)
{
    // Starts away from both 0 and -1, so that an axis that was kept can be told from one that was
    // overwritten.
    Vector3f last(1, 2, 3);
    auto got = Parse("G1\tX12.5  Y7\t\tF ;Move Z", last);
    ASSERT_EQ(got.size(), 1u);
    // A lone F gives -1; the comment word "Z" sets z to -1.
    ExpectAt(got[0], CommandKind::LinearMove, 12.5f, 7, -1, -1, -1);

    ExpectAt(Parse("G1 E-2.5")[0], CommandKind::LinearMove, 0, 0, 0, 0, -2.5f);
    // A letter without a number still overwrites its axis: x becomes -1 and does not stay at 0.
    ExpectAt(Parse("G1 Xabc")[0], CommandKind::LinearMove, -1, 0, 0, 0, -1);
    // A word holding two letters sets both from the text after its first character.
    ExpectAt(Parse("G1 XY5")[0], CommandKind::LinearMove, -1, -1, 0, 0, -1);
    // The small e belongs to the number and is not taken for an E word, so the command's e stays
    // -1.
    ExpectAt(Parse("G1 X1.5e1")[0], CommandKind::LinearMove, 15, 0, 0, 0, -1);
}

TEST(ParseFloat, ReadsLikeAStreamAndGivesMinusOneWithoutANumber)
{
    struct Case { const char* text; float value; };
    // Reading stops at the first character that does not fit: "0x10" gives 0, and an exponent
    // without digits is dropped, so "1e+" gives 1. Values too large are held at plus or minus
    // FLT_MAX, and values too small become 0.
    const Case cases[] = {
        {"12.5", 12.5f}, {"  7", 7.0f}, {"-3e2", -300.0f}, {"+4", 4.0f}, {"5.", 5.0f},
        {".5", 0.5f}, {"-.25", -0.25f}, {"2.5abc", 2.5f}, {"1e", 1.0f}, {"1e+", 1.0f},
        {"0x10", 0.0f}, {"2300", 2300.0f}, {"1E3", 1000.0f}, {"0.1", 0.1f},
        {"", -1.0f}, {"abc", -1.0f}, {"-", -1.0f}, {".", -1.0f}, {"+.", -1.0f}, {"e5", -1.0f},
        {"1e50", FLT_MAX}, {"-1e50", -FLT_MAX}, {"1e-50", 0.0f},
        {"99999999999999999999999999999999999999999", FLT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseFloat(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseFloat, AgreesWithTheStreamReadOnOrdinaryNumbers)
{
    // Includes awkward roundings: 16777217 is 2^24 + 1, which a float cannot hold, and two values
    // lie at the upper and lower ends of the normal float range.
    const char* texts[] = {"0.3", "123.456789", "-0.000123", "7.0000001", "16777217",
                           "3.4028234e38", "1.17549435e-38", "2.5e-3", "-12", "0.1 rest"};
    for (const char* text : texts) {
        std::istringstream in(text);
        float expected = 0;
        in >> expected;
        ASSERT_FALSE(in.fail()) << text;
        EXPECT_EQ(ParseFloat(text), expected) << text;
    }
}

TEST(ParseLine, ArbitraryBytesGiveOnlyKnownCommands)
{
    // The fixed seed makes a failing line come up again on the next run.
    std::mt19937 rng(17);
    const std::string alphabet = "G0129XYZEFM;.-+e \t()\r\xff\x01";
    Vector3f last(0, 0, 0);
    std::vector<Command> out;
    for (int n = 0; n < 20000; ++n) {
        // Lengths run from 0 to 39. About a quarter of the characters are arbitrary bytes; the
        // rest come from the alphabet, so that real command words turn up often enough.
        std::string line(rng() % 40, ' ');
        for (char& c : line)
            c = (rng() % 4 == 0) ? static_cast<char>(rng()) : alphabet[rng() % alphabet.size()];
        out.clear();
        int produced = ParseLine(line, last, out);
        // At most a unit switch and one move can come from a line.
        ASSERT_LE(produced, 2);
        for (const Command& c : out) {
            ASSERT_TRUE(c.kind == CommandKind::MetricUnits || c.kind == CommandKind::RapidMove ||
                        c.kind == CommandKind::LinearMove);
            // The unit switch carries (-1, -1, -1), which is no position, so it is left out. For
            // moves, the comparisons with -100 would also fail on a NaN.
            if (c.kind != CommandKind::MetricUnits) {
                ASSERT_GE(c.where.x, -100.0f);
                ASSERT_GE(c.where.y, -100.0f);
                ASSERT_EQ(c.where, last);
            }
        }
    }
}

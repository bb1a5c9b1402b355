/*
 * Compares the G-code text MakeText writes for small hand-built command lists with the exact text
 * expected. At and Switch build the commands; Body runs MakeText between fixed start and end texts
 * and returns what lies between. MakeText also writes completed positions back into the list, so a
 * list that must stay as built is copied first. The last test uses the text written in one call as
 * the reference for GCodeTextStream, which gets the same commands in growing windows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gcode/MakeText.h"

namespace {

// The defaults leave E and F out of a rapid move: with e = -1 and f = 0 it comes out as "G0 X1 Y2
// Z3".
Command At(CommandKind kind, Vector3f where, float f = 0, float e = -1, std::string comment = {})
{
    Command c(kind, where, f, e);
    c.comment = std::move(comment);
    return c;
}

Command Switch(CommandKind kind) { return At(kind, {-1, -1, -1}); }

// The body of the text between the start and end texts "S" and "E".
std::string Body(std::vector<Command>& commands, const GCodeTextOptions& options = {},
                 const std::string& layerText = "; layer")
{
    // "S\nM106\nE\n" has 9 characters; cutting two at each end leaves the 5 of "M106\n". The
    // offsets hold only while both marker texts are one character long.
    std::string out;
    MakeText(commands, out, "S", layerText, "E", options);
    EXPECT_EQ(out.substr(0, 2), "S\n");
    EXPECT_EQ(out.substr(out.size() - 2), "E\n");
    return out.substr(2, out.size() - 4);
}

constexpr CommandKind Move = CommandKind::LinearMove;

}  // namespace

TEST(MakeText, EmptyListGivesTheStartAndEndTexts)
{
    // `out` starts with text of its own because MakeText must append, not clear. No layer change
    // is listed, so the layer text does not appear.
    std::vector<Command> none;
    std::string out = "kept:";
    MakeText(none, out, "start", "layer", "end", {});
    EXPECT_EQ(out, "kept:start\nend\n");
}

TEST(MakeText, IncrementalEWritesChangedAxesAndOnlyNewTotals)
{
    // Each move is compared with the one before: from X12.5 to X20 only X is written, while F is
    // repeated even when unchanged.
    std::vector<Command> list = {
        At(Move, {12.5f, 30, 0.4f}, 2300, 7.25f),
        At(Move, {20, 30, 0.4f}, 2300, 7.25f),       // travel: same total, no E
        At(Move, {20, 31, 0.4f}, 2300, 8, "edge"),
        At(Move, {20, 31, 0.4f}, 1800, 8),           // nothing moved: F alone
    };
    EXPECT_EQ(Body(list),
              "G1 X12.5 Y30 Z0.4 E7.25 F2300\n"
              "G1 X20 F2300\n"
              "G1 Y31 E8 F2300 ;edge\n"
              "G1 F1800\n");
}

TEST(MakeText, PerMoveEWritesNoRepeatedAndNoNegativeAmounts)
{
    // Here e is the amount of the single move. The final 0 differs from the amounts before it and
    // is not negative, so it is written as E0.
    GCodeTextOptions options;
    options.UseIncrementalEcode = false;
    std::vector<Command> list = {
        At(Move, {1, 1, 0.2f}, 2300, 0.5f),
        At(Move, {2, 1, 0.2f}, 2300, 0.5f),  // equal to the previous amount
        At(Move, {3, 1, 0.2f}, 2300, -1),    // negative: never written
        At(Move, {4, 1, 0.2f}, 2300, 0),
    };
    EXPECT_EQ(Body(list, options),
              "G1 X1 Y1 Z0.2 E0.5 F2300\n"
              "G1 X2 F2300\n"
              "G1 X3 F2300\n"
              "G1 X4 E0 F2300\n");
}

TEST(MakeText, NumbersHaveSixSignificantDigitsAndThreeDigitExponents)
{
    // 1000.25 fits in six digits and stays plain; 1234567 needs seven and is rounded to 1.23457
    // with an exponent. Many C libraries print that exponent with two digits, so plain printf
    // output would not match everywhere.
    std::vector<Command> list = {At(Move, {1234567.0f, 0.00005f, 1000.25f}, 2300, 1.0f / 3.0f)};
    EXPECT_EQ(Body(list), "G1 X1.23457e+006 Y5e-005 Z1000.25 E0.333333 F2300\n");
}

TEST(MakeText, LayerChangeIsCompletedAtTheCurrentPositionAndFollowedByTheLayerText)
{
    // The X and Y zeros of the last three commands must not reach the text as X0 Y0; the position
    // 5, 6 of the first move replaces them. Z is taken from the command itself, and may go down
    // again.
    std::vector<Command> list = {
        At(Move, {5, 6, 0.2f}, 2300, 3),
        At(CommandKind::FeedRateOnly, {0, 0, 0.2f}, 70, 3),
        At(CommandKind::LayerChange, {0, 0, 0.6f}, 70, 3),
        At(CommandKind::LayerChange, {0, 0, 0.4f}, 70, 3, "Move Z"),
    };
    EXPECT_EQ(Body(list),
              "G1 X5 Y6 Z0.2 E3 F2300\n"
              "G1 F70\n"
              "G1 Z0.6 F70\n"
              "; layer\n"
              "G1 Z0.4 F70 ;Move Z\n"
              "; layer\n");
    // The list now holds the positions the text was written at.
    EXPECT_EQ(list[1].where, Vector3f(5, 6, 0.2f));
    EXPECT_EQ(list[2].where, Vector3f(5, 6, 0.6f));
}

TEST(MakeText, AntioozeWrapsMovesWithoutExtrusionUnlessThreeDGCode)
{
    // E stands at 3 before the layer change, so the retract goes to the total 3 - 4.5 = -1.5 and
    // the return goes back to 3. The feed rate command moves nothing and stays outside the pair.
    std::vector<Command> list = {
        At(Move, {5, 5, 0.2f}, 2300, 3),
        At(CommandKind::FeedRateOnly, {0, 0, 0.2f}, 70, 3),
        At(CommandKind::LayerChange, {0, 0, 0.6f}, 70, 3),
    };
    GCodeTextOptions options;
    options.antioozeDistance = 4.5f;
    options.antioozeSpeed = 1000;
    EXPECT_EQ(Body(list, options, ""),
              "G1 X5 Y5 Z0.2 E3 F2300\n"
              "G1 F70\n"
              "G1 E-1.5  F1000 ;antiooze retract\n"
              "G1 Z0.6 F70\n"
              "G1 E3  F1000 ;antiooze return\n"
              "\n");
    // With amounts per move the pair is -4.5 and 4.5, whatever E was before.
    GCodeTextOptions perMove = options;
    perMove.UseIncrementalEcode = false;
    EXPECT_EQ(Body(list, perMove, ""),
              "G1 X5 Y5 Z0.2 E3 F2300\n"
              "G1 F70\n"
              "G1 E-4.5  F1000 ;antiooze retract\n"
              "G1 Z0.6 F70\n"
              "G1 E4.5  F1000 ;antiooze return\n"
              "\n");
    GCodeTextOptions threeD = options;
    threeD.Use3DGcode = true;
    EXPECT_EQ(Body(list, threeD, ""), "G1 X5 Y5 Z0.2 E3 F2300\nG1 F70\nG1 Z0.6 F70\n\n");
}

TEST(MakeText, ExtruderSwitchesCollapse)
{
    using K = CommandKind;
    // Switches collapse only when adjacent: the last M103 is written although the extruder is
    // already stopped, because a move lies between. Full moves repeat unchanged axes and carry no
    // E.
    std::vector<Command> list = {
        Switch(K::ExtrusionStop),
        At(K::FullLinearMove, {1, 2, 0.2f}, 1500, 0),
        Switch(K::ExtrusionStart),
        At(K::FullLinearMove, {4, 2, 0.2f}, 1500, 0, "edge"),
        Switch(K::ExtrusionStop),
        Switch(K::ExtrusionStop),
        At(K::FullLinearMove, {4, 6, 0.2f}, 1500, 0),
        Switch(K::ExtrusionStop),  // a stop directly before a start vanishes with it
        Switch(K::ExtrusionStart),
        Switch(K::ExtrusionStop),
    };
    EXPECT_EQ(Body(list),
              "M103\n"
              "G1 X1 Y2 Z0.2 F1500\n"
              "M101\n"
              "G1 X4 Y2 Z0.2 F1500 ;edge\n"
              "M103\n"
              "G1 X4 Y6 Z0.2 F1500\n"
              "M103\n");
}

TEST(MakeText, FanSwitchesCollapseLikeExtruderSwitches)
{
    using K = CommandKind;
    // In on, off, on, off the first is written, the middle off and on cancel, and the last off
    // remains.
    struct Case { std::vector<Command> list; const char* text; };
    Case cases[] = {
        {{Switch(K::CoolingFanOn)}, "M106\n"},
        {{Switch(K::CoolingFanOff)}, "M107\n"},
        // The first command is written whatever follows.
        {{Switch(K::CoolingFanOff), Switch(K::CoolingFanOn)}, "M107\n"},
        {{Switch(K::CoolingFanOn), Switch(K::CoolingFanOff), Switch(K::CoolingFanOn),
          Switch(K::CoolingFanOff)}, "M106\nM107\n"},
        {{Switch(K::CoolingFanOn), At(Move, {1, 1, 1}, 2300, 1), Switch(K::CoolingFanOff)},
         "M106\nG1 X1 Y1 Z1 E1 F2300\nM107\n"},
    };
    for (Case& c : cases)
        EXPECT_EQ(Body(c.list), c.text);
}

TEST(MakeText, OtherKindsWriteTheirFixedForms)
{
    using K = CommandKind;
    // After the rapid move to 1, 2, 3 the reset to 5, 2, 0 names X and Z only, since Y is already
    // 2 and E is negative.
    std::vector<Command> list = {
        At(K::SelectFirstTool, {-1, -1, -1}),
        At(K::MetricUnits, {-1, -1, -1}),          // writes nothing
        At(K::AxisReset, {-1, -1, -1}, 0, 0),      // E differs from the start value
        At(K::RapidMove, {1, 2, 3}),
        At(K::AxisReset, {-1, -1, -1}, 0, 0),      // E is already 0: bare G92
        At(K::AxisReset, {5, 2, 0}, 0, -1),        // only the axes that changed
    };
    EXPECT_EQ(Body(list), "T0\nG92 E0\nG0 X1 Y2 Z3\nG92\nG92 X5 Z0\n");
}

// A layer text and a comment longer than a line of GCode (a user's layer
// script, a long note) come out whole and in place, written at once and
// streamed window by window in pieces side by side.
TEST(MakeText, LongLayerTextsAndCommentsComeOutWholeAndInPlace)
{
    // A capital L occurs nowhere else in the output, so counting it shows whether a layer text was
    // cut or repeated.
    const std::string layerText = "; layer\n" + std::string(700, 'L') + "\n; end of layer text";
    const std::string comment(900, 'c');
    std::vector<Command> list;
    for (int layer = 0; layer < 40; ++layer) {
        const float z = 0.2f + 0.4f * static_cast<float>(layer);
        list.push_back(At(CommandKind::LayerChange, {0, 0, z}, 70, float(layer)));
        for (int k = 0; k < 100; ++k)
            list.push_back(At(Move, {10.0f + float(k), 20.0f + float(layer), z}, 2300, float(layer) + float(k) * 0.01f,
                              k == 50 ? comment : std::string()));
    }
    // MakeText changes the list it is given; `list` itself must stay as built for the streaming
    // runs below.
    std::vector<Command> whole = list;
    const std::string body = Body(whole, {}, layerText);
    EXPECT_EQ(static_cast<size_t>(std::count(body.begin(), body.end(), 'L')), 40u * 700u);
    const std::string layer0 = "G1 Z0.2 E0 F70\n" + layerText + "\n";
    EXPECT_EQ(body.substr(0, layer0.size()), layer0);
    const size_t at = body.find(comment);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(body.substr(at - 2, comment.size() + 3), " ;" + comment + "\n");

    for (unsigned threads : {1u, 4u}) {
        std::vector<Command> streamed = list;
        std::vector<Command> growing;
        std::string out;
        GCodeTextStream stream(out, "S", layerText, {});
        // The 4040 commands arrive in windows of 1500, 1500 and 1040. The first cut falls inside
        // layer 14, so position and E must carry over from one WriteReady call to the next.
        // `growing` is passed whole each time, yet nothing may be written twice.
        for (size_t from = 0; from < streamed.size(); from += 1500) {
            growing.insert(growing.end(), streamed.begin() + std::ptrdiff_t(from),
                           streamed.begin() + std::ptrdiff_t(std::min(streamed.size(), from + 1500)));
            stream.WriteReady(growing, threads);
        }
        // Commands that WriteReady held back must come out here, before the end text.
        stream.Finish(growing, "E");
        EXPECT_TRUE(out == "S\n" + body + "E\n") << threads << " threads";
    }
}

/*
 * Checks how AddLine turns one segment, and EmitNearestFirst a list of point pairs, into motion
 * commands. Each test builds settings, an emission state and an extrusion value E, makes its
 * calls, then compares the appended commands and what is left in the state and in E. State and E
 * carry over from call to call, so the order of calls within a test matters. UseIncrementalEcode
 * decides whether a command's e is the total so far or the amount of that one move.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gcode/AddLine.h"
#include "gcode/EmitNearestFirst.h"

namespace {

struct Expected {
    CommandKind kind;
    Vector3f where;
    float f;
    float e;
};

// The sizes are asserted first because the loop indexes both lists by the length of got. ASSERT_EQ
// returns from this helper only, so the calling test still runs its remaining checks. Positions
// and e get a tolerance of 1e-5, as they come out of sums.
void ExpectCommands(const std::vector<Command>& got, const std::vector<Expected>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].kind, want[i].kind);
        EXPECT_NEAR(got[i].where.x, want[i].where.x, 1e-5);
        EXPECT_NEAR(got[i].where.y, want[i].where.y, 1e-5);
        EXPECT_NEAR(got[i].where.z, want[i].where.z, 1e-5);
        EXPECT_FLOAT_EQ(got[i].f, want[i].f);
        EXPECT_NEAR(got[i].e, want[i].e, 1e-5);
    }
}

// With these numbers the speed grows by (4000 - 1000) / 3 = 1000 per mm, so a point 2 mm into the
// ramp is reached at 1000 + 2 * 1000 = 3000.
EmissionSettings Accelerated(bool incremental)
{
    EmissionSettings s;
    s.EnableAcceleration = true;
    s.DistanceToReachFullSpeed = 3;
    s.MinPrintSpeedXY = 1000;
    s.MaxPrintSpeedXY = 4000;
    s.UseIncrementalEcode = incremental;
    return s;
}

constexpr CommandKind Feed = CommandKind::FeedRateOnly;
constexpr CommandKind Move = CommandKind::LinearMove;

}  // namespace

TEST(AddLine, AccelerationRampsUpAndDownOverTheRampDistance)
{
    struct Case {
        float length;
        bool incremental;
        std::vector<Expected> want;
    };
    // The tests pass 1.0 as extrusion per mm, so e can be read as millimetres. The 10 mm line
    // gives running totals of 3, 7 and 10, or amounts per move of 3, 4 and 3.
    const Case cases[] = {
        // Too short for full speed: to the middle at the speed reached there, then back to min.
        {4, true, {{Feed, {0, 0, 0}, 1000, 0}, {Move, {2, 0, 0}, 3000, 2}, {Move, {4, 0, 0}, 1000, 4}}},
        {4, false, {{Feed, {0, 0, 0}, 1000, 0}, {Move, {2, 0, 0}, 3000, 2}, {Move, {4, 0, 0}, 1000, 2}}},
        // Long enough: 3 mm up, 4 mm at full speed, 3 mm down.
        {10, true,
         {{Feed, {0, 0, 0}, 1000, 0}, {Move, {3, 0, 0}, 4000, 3}, {Move, {7, 0, 0}, 4000, 7},
          {Move, {10, 0, 0}, 1000, 10}}},
        {10, false,
         {{Feed, {0, 0, 0}, 1000, 0}, {Move, {3, 0, 0}, 4000, 3}, {Move, {7, 0, 0}, 4000, 4},
          {Move, {10, 0, 0}, 1000, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " mm, incremental " << c.incremental);
        EmissionSettings s = Accelerated(c.incremental);
        EmissionState state;
        float E = 0;
        std::vector<Command> commands;
        AddLine({0, 0, 0}, {c.length, 0, 0}, 1.0f, commands, 0, s, state, E);
        ExpectCommands(commands, c.want);
        // With amounts per move, E ends as the amount of the last piece and not as the sum: 3 for
        // the 10 mm line.
        EXPECT_FLOAT_EQ(E, c.want.back().e);
        EXPECT_EQ(state.lastEmitted.where, commands.back().where);
    }
}

TEST(AddLine, AcceleratedFeedLineCarriesTheRunningTotalOnlyWithIncrementalE)
{
    for (bool incremental : {true, false}) {
        EmissionSettings s = Accelerated(incremental);
        EmissionState state;
        // E starts above zero so that a total carried on and a value written afresh give different
        // results.
        float E = 5;
        std::vector<Command> commands;
        AddLine({0, 0, 0}, {10, 0, 0}, 0.5f, commands, 0, s, state, E);
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands[0].e, incremental ? 5.0f : 0.0f);
        // Incremental: 5 + 10 mm * 0.5 = 10. Otherwise the starting 5 is overwritten, and the last
        // 3 mm ramp leaves 3 * 0.5 = 1.5.
        EXPECT_FLOAT_EQ(E, incremental ? 10.0f : 1.5f);
    }
}

TEST(AddLine, PlainMoveWritesItsFeedLineOnlyWhenTheSpeedChanges)
{
    for (bool incremental : {true, false}) {
        SCOPED_TRACE(incremental);
        EmissionSettings s;
        s.UseIncrementalEcode = incremental;
        EmissionState state;
        float E = 1;
        std::vector<Command> commands;
        AddLine({0, 0, 0.4f}, {3, 4, 0.4f}, 2.0f, commands, 0.4f, s, state, E);  // 5 mm printed
        AddLine({3, 4, 0.4f}, {3, 8, 0.4f}, 0.0f, commands, 0.4f, s, state, E);  // 4 mm travel
        AddLine({3, 8, 0.4f}, {3, 9, 0.4f}, 1.0f, commands, 0.4f, s, state, E);  // 1 mm printed
        // As totals: 1 + 5 * 2 = 11, still 11 after the travel, then 12. As amounts: 10, 0 and 1.
        // One feed line is enough because the state remembers 2300 from the first call. Unlike the
        // accelerated case, that line carries E in both modes.
        ExpectCommands(commands, {{Feed, {0, 0, 0.4f}, 2300, 1},
                                  {Move, {3, 4, 0.4f}, 2300, incremental ? 11.0f : 10.0f},
                                  {Move, {3, 8, 0.4f}, 2300, incremental ? 11.0f : 0.0f},
                                  {Move, {3, 9, 0.4f}, 2300, incremental ? 12.0f : 1.0f}});
    }
}

TEST(AddLine, ThreeDGCodeFramesTheSegmentWithExtruderSwitchesAndKeepsE)
{
    EmissionSettings s;
    s.Use3DGcode = true;
    // This value must come back as f of both full moves, which shows the setting their speed is
    // taken from.
    s.MinPrintSpeedXY = 1500;
    EmissionState state;
    float E = 7;
    std::vector<Command> commands;
    AddLine({1, 1, 0.2f}, {5, 1, 0.2f}, 1.0f, commands, 0.2f, s, state, E);
    // An assert, because the checks below index commands up to 4.
    ASSERT_EQ(commands.size(), 5u);
    const CommandKind kinds[] = {CommandKind::ExtrusionStop, CommandKind::FullLinearMove,
                                 CommandKind::ExtrusionStart, CommandKind::FullLinearMove,
                                 CommandKind::ExtrusionStop};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(commands[i].kind, kinds[i]) << i;
    EXPECT_EQ(commands[1].where, Vector3f(1, 1, 0.2f));
    EXPECT_EQ(commands[3].where, Vector3f(5, 1, 0.2f));
    EXPECT_EQ(commands[1].f, 1500.0f);
    EXPECT_EQ(commands[3].f, 1500.0f);
    EXPECT_EQ(commands[3].e, 7.0f);
    // Counted as usual, 4 mm at 1.0 would raise E to 11; here the extruder switches take the place
    // of E amounts.
    EXPECT_EQ(E, 7.0f);
}

TEST(EmitNearestFirst, TinySegmentPrintsNothingButTheToolStillMoves)
{
    EmissionSettings s;
    EmissionState state;
    state.toolPosition = {1, 1, 0.2f};
    float E = 3;
    std::vector<Command> commands;
    // The segment is about 0.036 mm long, the root of 0.03 squared plus 0.02 squared. The tool
    // position must still advance, since the next nearest search starts from it.
    EmitNearestFirst({{1, 1, 0.2f}, {1.03f, 1.02f, 0.2f}}, 1.0f, commands, 0.2f, s, state, E);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(E, 3.0f);
    EXPECT_EQ(state.toolPosition, Vector3f(1.03f, 1.02f, 0.2f));
}

TEST(EmitNearestFirst, PrintsTheNearerEndFirstAndTravelsBetweenSegments)
{
    EmissionSettings s;
    EmissionState state;
    state.toolPosition = {0, 0, 0};
    state.lastEmitted.f = s.MaxPrintSpeedXY;  // no feed line, to keep the list short
    float E = 0;
    std::vector<Command> commands;
    // Segment 0 is far; segment 1's second end is nearest; a last unpaired point is ignored.
    std::vector<Vector3f> segments = {{50, 0, 0}, {60, 0, 0}, {10, 0, 0}, {1, 0, 0}, {0.5f, 0, 0}};
    EmitNearestFirst(segments, 1.0f, commands, 0, s, state, E);
    // From x = 0 the end at 1 is nearest, so segment 1 is printed backwards from 1 to 10 and adds
    // 9. The tool then travels 40 mm with the total unchanged, and prints 10 mm more to reach 19.
    ExpectCommands(commands, {{Move, {1, 0, 0}, 2300, 0},
                              {Move, {10, 0, 0}, 2300, 9},
                              {Move, {50, 0, 0}, 2300, 9},
                              {Move, {60, 0, 0}, 2300, 19}});
    EXPECT_EQ(state.toolPosition, Vector3f(60, 0, 0));
    std::vector<Command> none;
    EmitNearestFirst({}, 1.0f, none, 0, s, state, E);
    EXPECT_TRUE(none.empty());
}

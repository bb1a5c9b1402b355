/*
 * Checks how a GCode program becomes lines to draw: colour, width, brightness, the range of
 * commands shown, and which moves the travel and layer settings hide. A test fills a program and
 * the draw settings, builds the drawing, then reads the vertices back, two for each move drawn.
 * The drawing walks the commands with a running position and extruder state, so what a command
 * draws depends on those before it. The program's box is the last batch, and the helpers that
 * collect moves skip it.
 */
#include <gtest/gtest.h>

#include "DrawingChecks.h"
#include "geometry/Color.h"
#include "ui/draw/GCodeDrawing.h"

namespace {

// The last argument, e, is the extruder's position, not an amount: a LinearMove extrudes when its
// e differs from the last one given, so 1 after 1 is a travel. A rapid move's -1 does not count as
// a change: 1, -1, 1 still extrudes nothing.
Command Move(CommandKind kind, float x, float y, float z, float f, float e)
{
    return Command(kind, Vector3f(x, y, z), f, e);
}

RGBA Rgba(const RGBColor& c, float l = 1) { return {c.r * l, c.g * l, c.b * l, 1}; }

class GCodeDrawingTest : public ::testing::Test {
protected:
    RGBA Extrude(float l = 1) const
    {
        return Rgba(HSVtoRGB(s.GCodeExtrudeHue, s.GCodeExtrudeSat, s.GCodeExtrudeVal), l);
    }
    RGBA MoveColour(float l = 1) const { return Rgba(HSVtoRGB(s.GCodeMoveHue, s.GCodeMoveSat, s.GCodeMoveVal), l); }
    // The moves' batches, the box left out.
    std::vector<const DrawBatch*> Lines(const GCodeDrawing& d) const
    {
        // The pointers refer into d, so a caller that reads the batches must keep the drawing
        // alive. Writing i + 1 < size() keeps an empty list from wrapping around, as size() - 1
        // would.
        std::vector<const DrawBatch*> out;
        for (size_t i = 0; i + 1 < d.list.batches.size(); ++i)
            out.push_back(&d.list.batches[i]);
        return out;
    }
    GCode program;
    DrawSettings s;
};

TEST_F(GCodeDrawingTest, ColoursFollowExtrusionAndTheLastMoveOfEachKindStandsOut)
{
    // Widths run 3, 3, 1, 3, so the first two moves share a batch and the rapid move splits the
    // last one off into a third. Vertices 2n and 2n + 1 of a batch are the ends of its move n:
    // Color(3) below is the end of the travel.
    program.commands = {
        Move(CommandKind::LinearMove, 10, 0, 0.2f, 1500, 1),   // extrudes: e changed from 0
        Move(CommandKind::LinearMove, 10, 10, 0.2f, 1500, 1),  // travels: e unchanged
        Move(CommandKind::RapidMove, 0, 10, 0.2f, 0, -1),      // thin dark red
        Move(CommandKind::LinearMove, 0, 0, 0.2f, 1500, 2),    // the last LinearMove drawn
    };
    const GCodeDrawing d = BuildGCodeDrawing(program, s);
    const auto lines = Lines(d);
    ASSERT_EQ(lines.size(), 3u) << "runs of one width keep the program's order";
    EXPECT_EQ(lines[0]->size, 3);
    EXPECT_EQ(lines[1]->size, 1);
    EXPECT_EQ(lines[2]->size, 3);
    ASSERT_EQ(lines[0]->VertexCount(), 4u);
    EXPECT_EQ(lines[0]->Position(0), Vector3f(0, 0, 0)) << "the drawing starts at the origin";
    EXPECT_EQ(lines[0]->Position(1), Vector3f(10, 0, 0.2f));
    EXPECT_TRUE(ColourIs(lines[0]->Color(1), Extrude()));
    EXPECT_TRUE(ColourIs(lines[0]->Color(0), Extrude())) << "without speed shading both ends alike";
    EXPECT_TRUE(ColourIs(lines[0]->Color(3), MoveColour()));
    EXPECT_TRUE(ColourIs(lines[1]->Color(0), {0.75f, 0, 0, 1}));
    EXPECT_TRUE(ColourIs(lines[2]->Color(0), {1, 0, 0, 1}));
    EXPECT_TRUE(ColourIs(lines[2]->Color(1), {1, 0, 0, 1}));

    // 3D moves: extrude colour while the extruder is on, the last one green.
    program.commands = {
        Command(CommandKind::ExtrusionStart, Vector3f(-1, -1, -1), 0, -1),
        Move(CommandKind::FullLinearMove, 5, 0, 0, 1500, -1),
        Command(CommandKind::ExtrusionStop, Vector3f(-1, -1, -1), 0, -1),
        Move(CommandKind::FullLinearMove, 5, 5, 0, 1500, -1),
        Move(CommandKind::FullLinearMove, 0, 5, 0, 1500, -1),
    };
    // Each move here has e = -1, so only the switch tells extruding from travelling.
    const GCodeDrawing d3 = BuildGCodeDrawing(program, s);
    const DrawBatch& b = *Lines(d3).at(0);
    ASSERT_EQ(b.VertexCount(), 6u);
    EXPECT_EQ(b.Position(0), Vector3f(0, 0, 0)) << "switching the extruder moves nothing";
    EXPECT_TRUE(ColourIs(b.Color(0), Extrude()));
    EXPECT_TRUE(ColourIs(b.Color(2), MoveColour()));
    EXPECT_TRUE(ColourIs(b.Color(4), {0, 1, 0, 1}));
    EXPECT_TRUE(ColourIs(b.Color(5), {0, 1, 0, 1}));
}

TEST_F(GCodeDrawingTest, SpeedShadingDimsByFeedAndShadesFromThePreviousColour)
{
    s.LuminanceShowsSpeed = true;
    s.MaxPrintSpeedXY = 2000;
    program.commands = {
        Move(CommandKind::LinearMove, 1, 0, 0, 1000, 1),  // extrudes at half speed
        Move(CommandKind::LinearMove, 2, 0, 0, 2000, 1),  // travels at full speed: half brightness
        Move(CommandKind::LinearMove, 3, 0, 0, 2000, 2),
    };
    // Feed 1000 of 2000 gives the extruding line the factor 0.5. The third move is there so that
    // the second is not the last LinearMove, which would be red instead of the travel colour.
    const GCodeDrawing d = BuildGCodeDrawing(program, s);
    const DrawBatch& b = *Lines(d).at(0);
    EXPECT_TRUE(ColourIs(b.Color(0), {0, 0, 0, 1})) << "the first line fades in from black";
    EXPECT_TRUE(ColourIs(b.Color(1), Extrude(0.5f)));
    EXPECT_TRUE(ColourIs(b.Color(2), Extrude(0.5f)));
    EXPECT_TRUE(ColourIs(b.Color(3), MoveColour(0.5f)));
}

TEST_F(GCodeDrawingTest, DrawRangeIsAFractionOfTheCommandsAndStartsWhereTheHeadWas)
{
    for (int i = 1; i <= 10; ++i)
        program.commands.push_back(Move(CommandKind::LinearMove, float(i), float(i), 0, 1500, float(i)));
    program.Min = Vector3f(1, 1, 0);
    program.Max = Vector3f(10, 10, 0);

    // Fractions are clamped to 0 .. 1, multiplied by the ten commands and rounded down: 0.25 gives
    // 2.5 and so 2, 0.75 gives 7.5 and so 7. The end is exclusive. A reversed range such as 0.8 ..
    // 0.3 keeps its bounds, 8 and 3, and draws no moves.
    struct Case {
        float start, end;
        size_t first, last;
    } cases[] = {{0.5f, 1, 5, 10}, {0, 0, 0, 0}, {0.25f, 0.75f, 2, 7}, {-1, 2, 0, 10}, {0.8f, 0.3f, 8, 3}};
    for (const Case& c : cases) {
        s.GCodeDrawStart = c.start;
        s.GCodeDrawEnd = c.end;
        const GCodeDrawing d = BuildGCodeDrawing(program, s);
        SCOPED_TRACE(::testing::Message() << "range " << c.start << " .. " << c.end);
        EXPECT_EQ(d.first, c.first);
        EXPECT_EQ(d.end, c.last);
        EXPECT_DOUBLE_EQ(d.pathLength, program.PathLength(c.start, c.end)) << "the estimate walks the same range";
        // The box of the program always comes last, in red.
        const DrawBatch& box = d.list.batches.back();
        EXPECT_EQ(box.VertexCount(), 24u);
        EXPECT_TRUE(ColourIs(box.color, {1, 0, 0, 1}));
        // size_t cannot go below zero, so the reversed range, 3 - 8, is caught before subtracting.
        // For 0.5 .. 1 the total is 24 + 2 * 5 = 34.
        const size_t drawn = c.last > c.first ? c.last - c.first : 0;
        EXPECT_EQ(d.list.VertexCount(), 24 + 2 * drawn);
        if (drawn > 0) {
            // From the head's place before the range: no line from the bed's corner.
            const Vector3f before = c.first > 0 ? program.commands[c.first - 1].where : Vector3f(0, 0, 0);
            EXPECT_EQ(d.list.batches[0].Position(0), before);
            EXPECT_EQ(d.list.batches[0].Position(1), program.commands[c.first].where);
        }
    }
}

TEST_F(GCodeDrawingTest, CommandsThatDrawNothingStillMoveTheDrawingPosition)
{
    // The fan command passes its stored position on to the next line, unlike ExtrusionStart and
    // ExtrusionStop, which leave the position alone in the 3D program above.
    program.commands = {
        Move(CommandKind::LinearMove, 4, 0, 0, 1500, 1),
        Command(CommandKind::CoolingFanOn, Vector3f(-1, -1, -1), 0, -1),
        Move(CommandKind::LinearMove, 4, 3, 0, 1500, 2),
    };
    const GCodeDrawing d = BuildGCodeDrawing(program, s);
    const DrawBatch& b = *Lines(d).at(0);
    ASSERT_EQ(b.VertexCount(), 4u);
    EXPECT_EQ(b.Position(2), Vector3f(-1, -1, -1)) << "the fan's 'no position' is where the next line starts";
}

TEST_F(GCodeDrawingTest, TheKeyNoticesAProgramRefilledToTheSameLength)
{
    program.commands = {Move(CommandKind::LinearMove, 1, 0, 0, 1500, 1)};
    // The program holds one command before and after the edit below, so a key made from the count
    // alone would miss it.
    const GCodeDrawingKey before = KeyOf(program, s);
    EXPECT_TRUE(before == KeyOf(program, s));
    program.commands[0].where.y = 0.5f;
    EXPECT_FALSE(before == KeyOf(program, s));
    // Put the coordinate back, so that the range alone accounts for the next difference.
    program.commands[0].where.y = 0;
    s.GCodeDrawEnd = 0.5f;
    EXPECT_FALSE(before == KeyOf(program, s));
}

}  // namespace

namespace {

// Two layers, each an extruding line, a travel along G1 and a rapid move,
// with a lift to 5 mm between them that extrudes nothing.
GCode TwoLayers()
{
    GCode p;
    p.commands = {
        Move(CommandKind::LinearMove, 10, 0, 0.2f, 1500, 1),   // extrudes at 0.2
        Move(CommandKind::LinearMove, 10, 10, 0.2f, 1500, 1),  // travels
        Move(CommandKind::RapidMove, 0, 10, 0.2f, 0, -1),      // travels
        Move(CommandKind::LinearMove, 0, 10, 5, 1500, 1),      // lifts, extrudes nothing
        Move(CommandKind::LinearMove, 0, 0, 0.4f, 1500, 1),    // travels down
        Move(CommandKind::LinearMove, 10, 0, 0.4f, 1500, 2),   // extrudes at 0.4
        Move(CommandKind::LinearMove, 10, 10, 0.4f, 1500, 3),  // extrudes at 0.4, the last move
    };
    p.Min = Vector3f(0, 0, 0.2f);
    p.Max = Vector3f(10, 10, 5);
    return p;
}

// Every drawn segment as its two ends' heights and its start colour.
struct Segment {
    // z1, the height a move ends at, decides its layer; z0 may belong to another, as for the
    // travel down from 5 to 0.4.
    float z0, z1;
    RGBA colour;
};
std::vector<Segment> Segments(const GCodeDrawing& d)
{
    std::vector<Segment> out;
    for (size_t i = 0; i + 1 < d.list.batches.size(); ++i) {
        const DrawBatch& b = d.list.batches[i];
        for (size_t v = 0; v + 1 < b.VertexCount(); v += 2)
            out.push_back({b.Position(v).z, b.Position(v + 1).z, b.Color(v)});
    }
    return out;
}

}  // namespace

TEST_F(GCodeDrawingTest, TravelSwitchAndOneLayerLeaveOutWhatTheyHide)
{
    program = TwoLayers();
    EXPECT_EQ(Segments(BuildGCodeDrawing(program, s)).size(), 7u) << "everything by default";

    s.ShowTravelMoves = false;
    // Travel is judged by extrusion, not by command kind: LinearMoves that leave e unchanged go as
    // well as the rapid move, which leaves moves 0, 5 and 6 of the seven.
    const std::vector<Segment> extruding = Segments(BuildGCodeDrawing(program, s));
    ASSERT_EQ(extruding.size(), 3u) << "only the three extruding lines";
    EXPECT_FLOAT_EQ(extruding[0].z1, 0.2f);
    EXPECT_FLOAT_EQ(extruding[1].z1, 0.4f);
    EXPECT_EQ(Lines(BuildGCodeDrawing(program, s)).size(), 1u) << "no thin batch of rapid moves";
    s.ShowTravelMoves = true;

    // The lower layer alone: nothing above it, itself in full colour.
    s.GCodeLayerZ = 0.2f;
    const std::vector<Segment> lower = Segments(BuildGCodeDrawing(program, s));
    ASSERT_EQ(lower.size(), 3u);
    for (const Segment& seg : lower)
        EXPECT_LE(seg.z1, 0.2f + 1e-4f);
    EXPECT_TRUE(ColourIs(lower[0].colour, Extrude()));

    // The upper layer: the one below is there, dimmed; the lift above is not.
    s.GCodeLayerZ = 0.4f;
    // The six are the program's moves 0 to 2 and 4 to 6. Index 4 is the extruding move 5; index 5
    // would not do for the colour check, being the last LinearMove and so red.
    const std::vector<Segment> upper = Segments(BuildGCodeDrawing(program, s));
    ASSERT_EQ(upper.size(), 6u) << "three below, three of the layer, no lift";
    EXPECT_TRUE(ColourIs(upper[0].colour, Extrude(0.3f))) << "the layer below is dimmed";
    EXPECT_TRUE(ColourIs(upper[4].colour, Extrude())) << "the layer shown is not";
    const GCodeDrawingKey upperKey = KeyOf(program, s);
    s.GCodeLayerZ = 0.2f;
    EXPECT_NE(KeyOf(program, s), upperKey) << "a new layer is a new drawing";
    s.ShowTravelMoves = false;
    EXPECT_NE(KeyOf(program, s), upperKey);
}

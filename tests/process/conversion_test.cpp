#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "RecordingAlerts.h"
#include "StlWriter.h"
#include "common/Alerts.h"
#include "process/ProcessController.h"

namespace {

// A project of one file: a box of the given size, lying at the origin as a
// freshly read model does.
void PlaceBox(ProcessController& p, const Vector3f& size)
{
    RFO_File file;
    file.location = "box.stl";
    file.stl.triangles = BoxFacets(Vector3f(0, 0, 0), size);
    // No file is read here, so the bounds a reader would supply are filled in by hand. They must
    // match the facets.
    file.stl.Min = Vector3f(0, 0, 0);
    file.stl.Max = size;
    file.stl.Center = size * 0.5f;
    RFO_Object object;
    object.name = "box";
    object.files.push_back(std::move(file));
    p.rfo.objects.push_back(std::move(object));
    // Comes after the object is added so that the project bounds include it. Repeated calls add
    // further boxes and the bounds grow with them.
    p.CalcBoundingBoxAndCenter();
}

std::vector<float> LayerHeights(const ProcessController& p)
{
    // With a raft, the raft's own layers come first in this list, ahead of the model's.
    std::vector<float> z;
    for (const Command& c : p.gcode.commands)
        if (c.kind == CommandKind::LayerChange)
            z.push_back(c.where.z);
    return z;
}

size_t Count(const ProcessController& p, CommandKind kind)
{
    return static_cast<size_t>(std::count_if(p.gcode.commands.begin(), p.gcode.commands.end(),
                                             [&](const Command& c) { return c.kind == kind; }));
}

// Printing moves per layer, in layer order.
std::vector<int> MovesPerLayer(const ProcessController& p)
{
    std::vector<int> moves;
    for (const Command& c : p.gcode.commands) {
        // A layer change opens a new counter. Moves before the first one are left out, as back()
        // on an empty vector is undefined. Travels count as well as extruding moves.
        if (c.kind == CommandKind::LayerChange)
            moves.push_back(0);
        else if (c.kind == CommandKind::LinearMove && !moves.empty())
            ++moves.back();
    }
    return moves;
}

std::string Convert(ProcessController& p)
{
    std::string out;
    // A refusal is recorded as a failure but does not stop the test, which goes on with whatever
    // text is there.
    EXPECT_TRUE(p.ConvertToGCode("START", "LAYER", out, "END"));
    return out;
}

TEST(Conversion, LayersFromHalfAThicknessUpToTheTop)
{
    ProcessController p;
    PlaceBox(p, Vector3f(10, 10, 10));
    const std::string text = Convert(p);
    const std::vector<float> z = LayerHeights(p);
    // 10 mm at 0.4 mm a layer makes 25 layers, cut half way up each one: 0.2, 0.6 and so on to
    // 9.8.
    ASSERT_EQ(z.size(), 25u);
    for (size_t i = 0; i < z.size(); ++i)
        EXPECT_NEAR(z[i], 0.2f + 0.4f * static_cast<float>(i), 1e-4) << i;
    // Searching backwards from position 0 can match nowhere else, so this asks whether the text
    // starts with "START".
    EXPECT_EQ(text.rfind("START\n", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 4), "END\n");
    size_t layerTexts = 0;
    for (size_t at = text.find("\nLAYER\n"); at != std::string::npos; at = text.find("\nLAYER\n", at + 1))
        ++layerTexts;
    EXPECT_EQ(layerTexts, 25u);
    // The box is placed at the print margin.
    for (const Command& c : p.gcode.commands)
        if (c.kind == CommandKind::LinearMove) {
            EXPECT_GE(c.where.x, 10.0f);
            EXPECT_LE(c.where.x, 20.0f);
        }
}

TEST(Conversion, AlternateInfillOnTheListedLayers)
{
    ProcessController p;
    PlaceBox(p, Vector3f(30, 30, 4));
    p.InfillDistance = 2;
    p.AltInfillDistance = 1;
    p.InfillRotationPrLayer = 0;  // the same direction on every layer, so counts compare
    p.AltInfillLayers = "0,-2";   // 11 layers counted: -2 is layer 9, the last
    Convert(p);
    const std::vector<int> moves = MovesPerLayer(p);
    ASSERT_EQ(moves.size(), 10u);
    // Half the line distance doubles the hatch lines, but shell moves stay the same in number, so
    // the test asks for more than one and a half times the moves rather than twice.
    EXPECT_GT(moves[0], moves[1] * 3 / 2) << "layer 0 hatched twice as densely";
    EXPECT_GT(moves[9], moves[8] * 3 / 2) << "the last layer too";
    for (int i = 1; i < 9; ++i)
        EXPECT_NEAR(moves[i], moves[1], 3) << i;  // travels vary with where the tool starts
}

TEST(Conversion, FanFollowsTheExtrusionPerLayer)
{
    ProcessController p;
    PlaceBox(p, Vector3f(10, 10, 2));
    p.FanThreshold = -1;
    std::string text = Convert(p);
    EXPECT_EQ(Count(p, CommandKind::CoolingFanOn) + Count(p, CommandKind::CoolingFanOff), 0u);

    // Every layer extrudes far less than 1000 mm: on after the first layer, off at the end.
    p.FanThreshold = 1000;
    text = Convert(p);
    EXPECT_EQ(Count(p, CommandKind::CoolingFanOn), 1u);
    EXPECT_EQ(Count(p, CommandKind::CoolingFanOff), 1u);
    EXPECT_EQ(p.gcode.commands.back().kind, CommandKind::CoolingFanOff);
    // The second layer starts with its feed line and the move up; the fan
    // goes on just before them.
    const auto isLayerChange = [](const Command& c) { return c.kind == CommandKind::LayerChange; };
    const auto firstLayer = std::find_if(p.gcode.commands.begin(), p.gcode.commands.end(), isLayerChange);
    const auto secondLayer = std::find_if(firstLayer + 1, p.gcode.commands.end(), isLayerChange);
    ASSERT_GE(secondLayer - p.gcode.commands.begin(), 2);
    EXPECT_EQ((secondLayer - 1)->kind, CommandKind::FeedRateOnly);
    EXPECT_EQ((secondLayer - 2)->kind, CommandKind::CoolingFanOn);
    EXPECT_NE(text.find("M106"), std::string::npos);
    EXPECT_NE(text.find("M107"), std::string::npos);

    // Layers that each reach the threshold never turn it on.
    p.FanThreshold = 1;
    Convert(p);
    EXPECT_EQ(Count(p, CommandKind::CoolingFanOn), 0u);
}

TEST(Conversion, RaftLiftsAndShiftsTheModel)
{
    ProcessController plain, raft;
    PlaceBox(plain, Vector3f(10, 10, 3));
    PlaceBox(raft, Vector3f(10, 10, 3));
    raft.RaftEnable = true;
    Convert(plain);
    Convert(raft);
    const std::vector<float> zPlain = LayerHeights(plain);
    std::vector<float> zRaft = LayerHeights(raft);
    // Three raft layers, each LayerThickness high with the default thicknesses.
    ASSERT_EQ(zRaft.size(), zPlain.size() + 3);
    // Raft layers lie at full multiples of the thickness, 0.4, 0.8 and 1.2 mm, not half way up as
    // model layers do. The first model layer then comes at 1.2 + 0.2 = 1.4 mm.
    EXPECT_NEAR(zRaft[0], 0.4f, 1e-4);
    EXPECT_NEAR(zRaft[2], 1.2f, 1e-4);
    // With the raft's three heights gone, equal indices mean the same model layer in both lists.
    zRaft.erase(zRaft.begin(), zRaft.begin() + 3);
    for (size_t i = 0; i < zPlain.size(); ++i)
        EXPECT_NEAR(zRaft[i], zPlain[i] + 1.2f, 1e-4) << i;

    // The E reset marks the end of the raft, so the moves after it belong to the model and can be
    // paired with those of the plain run.
    const auto reset = std::find_if(raft.gcode.commands.begin(), raft.gcode.commands.end(),
                                    [](const Command& c) { return c.kind == CommandKind::AxisReset; });
    ASSERT_NE(reset, raft.gcode.commands.end());
    EXPECT_EQ(reset->comment, "Reset E for the remaining print");
    // The model's moves are those of the plain run moved by RaftSize in x and y.
    std::vector<Vector3f> a, b;
    for (const Command& c : plain.gcode.commands)
        if (c.kind == CommandKind::LinearMove) a.push_back(c.where);
    for (auto it = reset; it != raft.gcode.commands.end(); ++it)
        if (it->kind == CommandKind::LinearMove) b.push_back(it->where);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(b[i].x, a[i].x + 1.33f, 1e-3);
        EXPECT_NEAR(b[i].y, a[i].y + 1.33f, 1e-3);
        EXPECT_NEAR(b[i].z, a[i].z + 1.2f, 1e-3);
    }
}

TEST(Conversion, EveryRaftLayerKeepsItsMoveUp)
{
    // Footprints where the last hatch line of a raft layer misses the
    // rectangle: each raft layer still ends on the bed with its two "Move Z"
    // commands, so no layer is printed at the height of the one before.
    for (const Vector3f& size : {Vector3f(50, 30, 2), Vector3f(30, 50, 2), Vector3f(10, 10, 2), Vector3f(80, 7, 2)}) {
        ProcessController p;
        PlaceBox(p, size);
        p.RaftEnable = true;
        Convert(p);
        // A command dropped for lying outside the build volume could be one of the moves up, so
        // none may be missing.
        EXPECT_EQ(p.lastRemovedOutsideBox, 0u) << size.x << " x " << size.y;
        std::vector<float> raftHeights;
        for (const Command& c : p.gcode.commands) {
            // Stops before the model's layers, whose changes must not be counted as raft heights.
            if (c.kind == CommandKind::AxisReset)
                break;
            // Of a raft layer's two "Move Z" commands one is taken, which gives one height per
            // layer.
            if (c.kind == CommandKind::LayerChange && c.comment == "Move Z")
                raftHeights.push_back(c.where.z);
        }
        ASSERT_EQ(raftHeights.size(), 3u) << size.x << " x " << size.y;
        EXPECT_NEAR(raftHeights[2], 1.2f, 1e-4);
    }
}

TEST(Conversion, RaftWithNoLayersOnlyResetsE)
{
    ProcessController p;
    PlaceBox(p, Vector3f(10, 10, 1));
    p.RaftEnable = true;
    p.RaftBaseLayerCount = 0;
    p.RaftInterfaceLayerCount = 0;
    Convert(p);
    // A raft without layers adds no height: the reset comes first and the model starts at 0.2 mm,
    // as it would without a raft.
    EXPECT_EQ(p.gcode.commands.front().kind, CommandKind::AxisReset);
    EXPECT_NEAR(LayerHeights(p).front(), 0.2f, 1e-5);
}

TEST(Conversion, ShellOnlyPrintsTheShellsOfEveryAlgorithmAndNoInfill)
{
    // A 10 x 10 box with one shell of width 0.7: its shell is a square ring
    // 0.35 mm inside the outline, printed along x and y; its infill runs at
    // 45 and 135 degrees.
    for (int quality = 0; quality <= 2; ++quality)
        for (bool shellOnly : {true, false}) {
            SCOPED_TRACE(testing::Message() << "quality " << quality << (shellOnly ? ", shell only" : ""));
            ProcessController p;
            PlaceBox(p, Vector3f(10, 10, 2));
            p.ShrinkQuality = ShrinkAlgorithm(quality);
            p.ShellOnly = shellOnly;
            Convert(p);
            const float x0 = p.PrintMargin.x + 0.35f, x1 = p.PrintMargin.x + 9.65f;
            const float y0 = p.PrintMargin.y + 0.35f, y1 = p.PrintMargin.y + 9.65f;
            auto near = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
            int shell = 0, infill = 0;
            Vector3f at;
            float e = 0;  // the running total
            for (const Command& c : p.gcode.commands) {
                if (!c.IsMove())
                    continue;
                const bool extrudes = c.e > e + 1e-6f;
                if (extrudes && std::fabs(c.where.x - at.x) > 0.01f && std::fabs(c.where.y - at.y) > 0.01f) {
                    ++infill;
                } else if (extrudes) {
                    ++shell;
                    EXPECT_TRUE(near(c.where.x, x0) || near(c.where.x, x1) || near(c.where.y, y0) ||
                                near(c.where.y, y1)) << c.where.x << " " << c.where.y;
                }
                at = c.where;
                if (c.e != -1)
                    e = c.e;
            }
            const int layers = static_cast<int>(LayerHeights(p).size());
            EXPECT_GE(shell, 4 * layers);
            if (shellOnly)
                EXPECT_EQ(infill, 0);
            else
                EXPECT_GE(infill, 4 * layers);
        }
}

TEST(Conversion, SettingsThatCannotMakeLayersAreRefused)
{
    RecordingAlerts alerts;
    struct Case {
        const char* what;
        void (*change)(ProcessController&);
    } cases[] = {
        {"zero layer thickness", [](ProcessController& p) { p.LayerThickness = 0; }},
        {"negative layer thickness", [](ProcessController& p) { p.LayerThickness = -0.4f; }},
        {"not a number", [](ProcessController& p) { p.LayerThickness = NAN; }},
        {"absurdly thin layers", [](ProcessController& p) { p.LayerThickness = 1e-9f; }},
        {"raft base distance", [](ProcessController& p) { p.RaftEnable = true; p.RaftBaseDistance = 0; }},
        {"raft interface distance", [](ProcessController& p) { p.RaftEnable = true; p.RaftInterfaceDistance = -1; }},
        {"raft lines a micrometre apart", [](ProcessController& p) { p.RaftEnable = true; p.RaftBaseDistance = 1e-3f; }},
        {"infill lines a micrometre apart", [](ProcessController& p) { p.InfillDistance = 1e-3f; }},
        {"alternate infill a micrometre apart", [](ProcessController& p) { p.AltInfillDistance = 1e-6f; }},
        {"solid layers without a line distance",
         [](ProcessController& p) { p.SolidTopLayers = 2; p.SolidInfillDistance = 0; }},
        {"solid layers a micrometre apart",
         [](ProcessController& p) { p.SolidBottomLayers = 1; p.SolidInfillDistance = 1e-3f; }},
    };
    for (const Case& c : cases) {
        ProcessController p;
        PlaceBox(p, Vector3f(10, 10, 2));
        Convert(p);
        const size_t commandsBefore = p.gcode.commands.size();
        c.change(p);
        std::string out = "previous text";
        alerts.messages.clear();
        EXPECT_FALSE(p.ConvertToGCode("S", "L", out, "E")) << c.what;
        EXPECT_EQ(out, "previous text") << c.what;
        EXPECT_EQ(p.gcode.commands.size(), commandsBefore) << c.what;
        ASSERT_EQ(alerts.messages.size(), 1u) << c.what;
        EXPECT_EQ(alerts.messages[0].rfind("Cannot convert", 0), 0u) << alerts.messages[0];
    }
}

// Unchecked, each of these would spin forever, exhaust memory or write an empty program.
TEST(Conversion, RaftsAndLayersNoPrinterCanMakeAreRefusedWithTheirReason)
{
    RecordingAlerts alerts;
    // For the 100 km model 2D is about 141.4 million mm. That is some 56.6 million base lines and
    // twice 70.7 million interface lines, which with the small raft border gives the 197989904 of
    // the message.
    struct Case {
        const char* what;
        Vector3f box;
        void (*change)(ProcessController&);
        const char* message;
    } cases[] = {
        // The hatch half-length D is sqrt(2) / 2 of the raft's largest extent;
        // the defaults hatch one base layer 2.5 mm and two interface layers
        // 2 mm apart, 2D / distance lines each.
        {"a raft border of 1e9 mm", {10, 10, 10}, [](ProcessController& p) { p.RaftSize = 1e9f; },
         "Cannot convert: the raft would need 3959797812 lines."},
        {"a model 100 km wide on a raft", {1e8f, 10, 2}, [](ProcessController&) {},
         "Cannot convert: the raft would need 197989904 lines."},
        {"2e9 raft base layers", {10, 10, 10}, [](ProcessController& p) { p.RaftBaseLayerCount = 2000000000; },
         "Cannot convert: the raft can have at most 1000 base layers."},
        {"2e9 raft interface layers", {10, 10, 10},
         [](ProcessController& p) { p.RaftInterfaceLayerCount = 2000000000; },
         "Cannot convert: the raft can have at most 1000 interface layers."},
        {"layers thicker than twice the model", {10, 10, 10}, [](ProcessController& p) { p.LayerThickness = 1e30f; },
         "Cannot convert: the layer thickness is too large for the height of the project; no layer fits."},
    };
    for (const Case& c : cases) {
        ProcessController p;
        p.RaftEnable = true;
        PlaceBox(p, c.box);
        c.change(p);
        std::string out = "previous text";
        alerts.messages.clear();
        EXPECT_FALSE(p.ConvertToGCode("S", "L", out, "E")) << c.what;
        EXPECT_EQ(out, "previous text") << c.what;
        // This controller has never converted anything, so a refusal after part of the work was
        // done would show up as leftover commands.
        EXPECT_TRUE(p.gcode.commands.empty()) << c.what;
        ASSERT_EQ(alerts.messages.size(), 1u) << c.what;
        EXPECT_EQ(alerts.messages[0], c.message) << c.what;
    }
}

TEST(Conversion, RaftAtTheLimitsStillConverts)
{
    // 1000 layers of each kind on a small box: large, but a raft.
    ProcessController p;
    p.RaftEnable = true;
    p.RaftBaseLayerCount = 1000;
    p.RaftInterfaceLayerCount = 1000;
    // At 0.01 mm a layer, the 30 mm box has the 3000 model layers counted below.
    p.LayerThickness = 0.01f;
    PlaceBox(p, Vector3f(5, 5, 30));
    Convert(p);
    EXPECT_EQ(Count(p, CommandKind::AxisReset), 1u);
    EXPECT_EQ(Count(p, CommandKind::LayerChange), 2000u + 3000u) << "raft layers, then model layers";
}

TEST(Conversion, EmptyProjectGivesStartAndEndTextOnly)
{
    ProcessController p;
    p.CalcBoundingBoxAndCenter();
    // A project without models is not refused, and with no layers the layer text is absent.
    EXPECT_EQ(Convert(p), "START\nEND\n");
    EXPECT_EQ(p.Zoom, 0.0f) << "Max below Min: no extent";
}

TEST(Conversion, BoundingBoxOfPlacedFiles)
{
    ProcessController p;
    PlaceBox(p, Vector3f(10, 20, 5));
    PlaceBox(p, Vector3f(4, 4, 4));
    p.rfo.objects[1].transform.transform.setTranslation(Vector3f(30, 0, 0));
    // PlaceBox took the bounds before the second box was moved, so they are worked out again.
    p.CalcBoundingBoxAndCenter();
    EXPECT_EQ(p.Min, Vector3f(0, 0, 0));
    // The moved box reaches 30 + 4 = 34 in x, while y and z come from the larger first box. Zoom
    // is the greatest of the three extents.
    EXPECT_EQ(p.Max, Vector3f(34, 20, 5));
    EXPECT_EQ(p.Center, Vector3f(17, 10, 2.5f));
    EXPECT_EQ(p.Zoom, 34.0f);
}

// Many windows of layers, so the slicing, emission and text stages overlap:
// a raft first, a fan that comes on once the layers above 12 mm extrude less,
// antiooze around travels, and a box partly beyond the build volume, whose
// moves there are dropped.
TEST(Conversion, SameProgramAndTextForAnyThreadCountOverManyWindows)
{
    std::string first;
    std::vector<Command> firstProgram;
    size_t firstRemoved = 0;
    // The run with one thread comes first and is the reference for the rest.
    for (unsigned threads : {1u, 2u, 3u, 4u, 8u}) {
        SCOPED_TRACE(threads);
        ProcessController p;
        PlaceBox(p, Vector3f(80, 60, 30));  // wide: long windows, written in pieces
        PlaceBox(p, Vector3f(40, 40, 12));
        p.rfo.objects[1].transform.transform.setTranslation(Vector3f(100, 3, 0));
        PlaceBox(p, Vector3f(6, 6, 6));
        // With the 10 mm print margin and the 1.33 mm raft border this box runs from about 198.3
        // to 204.3 mm in x.
        p.rfo.objects[2].transform.transform.setTranslation(Vector3f(187, 3, 0));
        p.RaftEnable = true;
        p.FanThreshold = 3000;  // layers extrude about 3590 below 12 mm and 2630 above
        p.EnableAntiooze = true;
        p.conversionThreads = threads;
        p.CalcBoundingBoxAndCenter();
        const std::string text = Convert(p);
        if (first.empty()) {
            first = text;
            firstProgram = p.gcode.commands;
            firstRemoved = p.lastRemovedOutsideBox;
            // These checks make sure the dropped moves, the fan and the retracts really occur;
            // without them the comparison would say nothing about those stages.
            EXPECT_GT(firstRemoved, 0u);
            EXPECT_NE(text.find("M106"), std::string::npos);
            EXPECT_NE(text.find("M107"), std::string::npos);
            EXPECT_NE(text.find("antiooze retract"), std::string::npos);
            continue;
        }
        // Compared inside EXPECT_TRUE so that a mismatch does not print two whole programs.
        EXPECT_TRUE(text == first);
        EXPECT_EQ(p.lastRemovedOutsideBox, firstRemoved);
        ASSERT_EQ(p.gcode.commands.size(), firstProgram.size());
        for (size_t i = 0; i < firstProgram.size(); ++i) {
            const Command& a = p.gcode.commands[i];
            const Command& b = firstProgram[i];
            // Floats are compared without tolerance, because the thread count must not change even
            // the last digit.
            ASSERT_TRUE(a.kind == b.kind && a.where == b.where && a.f == b.f && a.e == b.e) << i;
        }
    }
}

TEST(Conversion, SameTextForAnyThreadCount)
{
    for (int quality = 0; quality <= 2; ++quality) {
        std::string first;
        for (unsigned threads : {1u, 2u, 5u}) {
            ProcessController p;
            PlaceBox(p, Vector3f(20, 15, 6));
            PlaceBox(p, Vector3f(5, 5, 8));
            p.rfo.objects[1].transform.transform.setTranslation(Vector3f(40, 3, 0));
            p.conversionThreads = threads;
            p.ShrinkQuality = ShrinkAlgorithm(quality);
            const std::string text = Convert(p);
            if (first.empty())
                first = text;
            EXPECT_EQ(text, first) << threads << " threads, shrink quality " << quality;
        }
    }
}

// Stopped after a few windows of layers, at any thread count, while layers
// ahead are being sliced and windows before are being written: the
// conversion says so, keeps the program it had, and a conversion run again
// afterwards gives the text of one that was never stopped.
TEST(Conversion, StopWhileLayersAreSlicedAheadKeepsTheProgramAndConvertsAgain)
{
    class StopAfter : public NullProgress {
    public:
        explicit StopAfter(int rounds) : m_rounds(rounds) {}
        bool StopRequested() override { return ++m_asked >= m_rounds; }
        int asked() const { return m_asked; }

    private:
        int m_rounds, m_asked = 0;
    };
    std::string whole;
    for (unsigned threads : {1u, 3u, 8u, 15u}) {
        SCOPED_TRACE(threads);
        struct SinkHost : ProcessHost {
            ProgressSink* sink = nullptr;
            ProgressSink* Progress() override { return sink; }
        } host;
        ProcessController p(&host);
        PlaceBox(p, Vector3f(60, 40, 40));  // 100 layers: several windows at any thread count
        p.conversionThreads = threads;
        p.gcode.commands.emplace_back(CommandKind::SelectFirstTool, Vector3f(0, 0, 0), 0.0f, 0.0f);
        StopAfter stop(2);
        host.sink = &stop;
        std::string text = "before";
        EXPECT_FALSE(p.ConvertToGCode(p.GCodeStartText, p.GCodeLayerText, text, p.GCodeEndText));
        EXPECT_EQ(stop.asked(), 2);
        EXPECT_EQ(text, "before");
        ASSERT_EQ(p.gcode.commands.size(), 1u);
        EXPECT_EQ(p.gcode.commands[0].kind, CommandKind::SelectFirstTool);
        NullProgress none;
        host.sink = &none;
        const std::string again = Convert(p);
        if (whole.empty()) whole = again;
        EXPECT_TRUE(again == whole);
    }
}

}  // namespace

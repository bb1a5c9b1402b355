// The conversion's stages run one at a time on small solids whose outlines
// are known exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "StlWriter.h"
#include "gcode/MakeText.h"
#include "process/ConversionStages.h"

namespace {

// A project of one 20 x 10 x 10 box at the origin.
RFO BoxProject()
{
    RFO rfo;
    RFO_File file;
    file.stl.triangles = BoxFacets(Vector3f(0, 0, 0), Vector3f(20, 10, 10));
    file.stl.Min = Vector3f(0, 0, 0);
    file.stl.Max = Vector3f(20, 10, 10);
    RFO_Object object;
    object.files.push_back(std::move(file));
    rfo.objects.push_back(std::move(object));
    return rfo;
}

struct Bounds {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    void Add(const Vector2f& p)
    {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
};

Bounds BoundsOf(const Poly& poly, const std::vector<Vector2f>& points)
{
    Bounds b;
    for (int i : poly.points) b.Add(points[i]);
    return b;
}

void ExpectBounds(const Bounds& b, float x0, float x1, float y0, float y1)
{
    EXPECT_NEAR(b.x0, x0, 1e-3);
    EXPECT_NEAR(b.x1, x1, 1e-3);
    EXPECT_NEAR(b.y0, y0, 1e-3);
    EXPECT_NEAR(b.y1, y1, 1e-3);
}

LayerSlicingSettings Slicing()
{
    LayerSlicingSettings s;
    s.ShrinkQuality = ShrinkAlgorithm::Fast;  // fast: one ring half a width inside the outline
    s.ExtrudedMaterialWidth = 0.8f;
    s.ShellCount = 1;
    s.InfillDistance = 2;
    s.AltInfillDistance = 1;
    s.InfillRotation = 0;
    s.InfillRotationPrLayer = 0;
    s.altInfillLayers = {3};
    return s;
}

// A gathered layer printing one infill line of the given length at height z.
GatheredLayer LineLayer(float z, float length)
{
    GatheredLayer layer;
    layer.z = z;
    layer.segments.infill = {Vector3f(10, 10, z), Vector3f(10 + length, 10, z)};
    return layer;
}

std::vector<CommandKind> FanCommands(const std::vector<Command>& commands)
{
    std::vector<CommandKind> fan;
    for (const Command& c : commands)
        if (c.kind == CommandKind::CoolingFanOn || c.kind == CommandKind::CoolingFanOff) fan.push_back(c.kind);
    return fan;
}

}  // namespace

TEST(ConversionStages, LayerHeightsStartHalfAThicknessUpAndStayBelowTheTop)
{
    const struct {
        float bottom, top, thickness;
        std::vector<float> heights;
    } cases[] = {
        {0, 1, 0.4f, {0.2f, 0.6f}},
        {2, 3, 0.5f, {2.25f, 2.75f}},
        {0, 0.2f, 0.4f, {}},  // the first cut would lie on the top
        {5, 5, 0.4f, {}},
    };
    for (const auto& c : cases) {
        const std::vector<float> heights = LayerHeights(c.bottom, c.top, c.thickness);
        ASSERT_EQ(heights.size(), c.heights.size()) << c.bottom << ".." << c.top;
        for (size_t i = 0; i < heights.size(); ++i) EXPECT_FLOAT_EQ(heights[i], c.heights[i]);
    }
    // So far up that a thickness no longer moves the float: one layer, no endless loop.
    EXPECT_EQ(LayerHeights(1e8f, 2e8f, 0.001f).size(), 1u);
}

// Placing moves the box by the offset; slicing cuts its outline there, the
// shells stage rings it half a width inside, and the infill stays within the
// ring at the layer's distance.
TEST(ConversionStages, SliceShellsAndInfillOfABoxAlone)
{
    const RFO rfo = BoxProject();
    const PlacedProject project = PlaceProject(rfo, Vector3f(5, 5, 0), 1);
    ASSERT_EQ(project.files.size(), 1u);
    ASSERT_EQ(project.indexes.size(), 1u);

    const LayerSlicingSettings settings = Slicing();
    CuttingPlane plane;
    SliceLayer(*project.indexes[0], 5, 7, settings.Optimization, plane);
    EXPECT_EQ(plane.Z, 7.0f) << "printed at its print height";
    ASSERT_EQ(plane.polygons.size(), 1u);
    ExpectBounds(BoundsOf(plane.polygons[0], plane.vertices), 5, 25, 5, 15);

    MakeShells(settings, plane);
    ASSERT_EQ(plane.offsetPolygons.size(), 1u);
    const Bounds ring = BoundsOf(plane.offsetPolygons[0], plane.offsetVertices);
    ExpectBounds(ring, 5.4f, 24.6f, 5.4f, 14.6f);

    // Lines along x, 2 mm apart across 9.2 mm: four or five; twice as many at 1 mm.
    std::vector<Vector2f> infill, altInfill;
    MakeInfill(settings, 2, plane, infill);
    MakeInfill(settings, 3, plane, altInfill);
    ASSERT_EQ(infill.size() % 2, 0u);
    EXPECT_GE(infill.size() / 2, 4u);
    EXPECT_LE(infill.size() / 2, 5u);
    EXPECT_GE(altInfill.size() / 2, 2 * (infill.size() / 2) - 1) << "layer 3 is an alternate layer";
    for (const Vector2f& p : infill) {
        EXPECT_GE(p.x, ring.x0 - 1e-3f);
        EXPECT_LE(p.x, ring.x1 + 1e-3f);
        EXPECT_GE(p.y, ring.y0 - 1e-3f);
        EXPECT_LE(p.y, ring.y1 + 1e-3f);
    }
    LayerSlicingSettings shellOnly = settings;
    shellOnly.ShellOnly = true;
    MakeInfill(shellOnly, 2, plane, infill);
    EXPECT_TRUE(infill.empty());
}

// The window of layers is every layer of every file, in layer order.
TEST(ConversionStages, SliceWindowGathersEachLayerAtItsPrintHeight)
{
    const RFO rfo = BoxProject();
    const PlacedProject project = PlaceProject(rfo, Vector3f(5, 5, 0), 2);
    const std::vector<float> heights = LayerHeights(0, 10, 1);
    std::vector<GatheredLayer> window;
    SliceWindow(project, heights, 0.5f, 2, 6, Slicing(), 2, window);
    ASSERT_EQ(window.size(), 4u);
    for (size_t k = 0; k < window.size(); ++k) {
        EXPECT_FLOAT_EQ(window[k].z, heights[2 + k] + 0.5f);
        EXPECT_FALSE(window[k].segments.shells.empty());
        EXPECT_FALSE(window[k].segments.infill.empty());
    }
}

// The fan runs on layers that extrude less than the threshold and is
// switched only when that changes; the last layer's fan is switched off.
TEST(ConversionStages, EmitterSwitchesTheFanByEachLayersExtrusion)
{
    const struct {
        float threshold;
        std::vector<float> lengths;
        std::vector<CommandKind> fan;
    } cases[] = {
        {-1, {50, 1, 50}, {}},
        {10, {50, 1, 1, 50}, {CommandKind::CoolingFanOn, CommandKind::CoolingFanOff}},
        {10, {50, 1}, {CommandKind::CoolingFanOn, CommandKind::CoolingFanOff}},  // the second by Finish
        {10, {50, 50}, {}},
    };
    for (const auto& c : cases) {
        EmissionState state;
        LayerEmitter emitter(EmissionSettings(), c.threshold, state);
        std::vector<Command> out;
        float z = 0.2f;
        for (float length : c.lengths) {
            GatheredLayer layer = LineLayer(z += 0.4f, length);
            emitter.EmitLayer(&layer, 1, out);
            EXPECT_TRUE(layer.segments.infill.empty()) << "released once emitted";
        }
        emitter.Finish(out);
        EXPECT_EQ(FanCommands(out), c.fan) << "threshold " << c.threshold << ", " << c.lengths.size() << " layers";
    }
}

// Moves beyond the build volume are left out and counted; the text written
// window by window is the text of the whole list at once.
TEST(ConversionStages, ProgramWriterDropsMovesOutsideTheVolumeAndWritesAsTheWholeListWould)
{
    std::vector<Command> first = {Command(CommandKind::LayerChange, Vector3f(10, 10, 0.4f), 70, 0),
                                  Command(CommandKind::LinearMove, Vector3f(20, 10, 0.4f), 2300, 1),
                                  Command(CommandKind::LinearMove, Vector3f(250, 10, 0.4f), 2300, 2)};
    std::vector<Command> second = {Command(CommandKind::LayerChange, Vector3f(20, 20, 0.8f), 70, 3),
                                   Command(CommandKind::LinearMove, Vector3f(10, 20, 0.8f), 2300, 4)};
    std::vector<Command> whole = {first[0], first[1], second[0], second[1]};
    const GCodeTextOptions options;
    // Every argument is a temporary gone before the first write: the writer
    // must keep what it needs (the address sanitizer build catches a view).
    ProgramWriter writer(std::string("sta") + "rt", std::string("lay") + "er", GCodeTextOptions(options),
                         Vector3f(200, 200, 140), 2);
    writer.Write(first);
    EXPECT_TRUE(first.empty());
    writer.Write(second);
    writer.Finish(std::string("en") + "d");
    EXPECT_EQ(writer.RemovedOutsideBox(), 1u);
    const std::vector<Command> program = writer.TakeProgram();
    ASSERT_EQ(program.size(), 4u);
    for (const Command& c : program) EXPECT_LT(c.where.x, 200);

    std::string expected;
    MakeText(whole, expected, "start", "layer", "end", options);
    EXPECT_EQ(writer.TakeText(), expected);
}

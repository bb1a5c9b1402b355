// No infill or skin of any shared model, with any shell algorithm, strays
// outside the innermost printed shell: every point of every infill segment
// lies in the material and no nearer its edge than that shell's centre line,
// less 0.05 mm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SharedModels.h"
#include "../slicer/layer_material.h"
#include "common/Diagnostics.h"
#include "geometry/StlModel.h"
#include "process/LayerSlicing.h"
#include "process/SkinLayers.h"
#include "slicer/TriangleHeightIndex.h"

namespace {


// The outline and hole edges of a layer, by the 1 mm cells they pass near,
// for distances up to a millimetre; and an inside test of its own.
class Outline {
public:
    explicit Outline(const CuttingPlane& plane)
    {
        for (const Poly& poly : plane.polygons)
            for (size_t i = 0; i < poly.points.size(); ++i) {
                const Vector2f a = plane.vertices[poly.points[i]];
                const Vector2f b = plane.vertices[poly.points[(i + 1) % poly.points.size()]];
                edges.push_back({a, b});
                for (int x = Cell(std::min(a.x, b.x) - 1); x <= Cell(std::max(a.x, b.x) + 1); ++x)
                    for (int y = Cell(std::min(a.y, b.y) - 1); y <= Cell(std::max(a.y, b.y) + 1); ++y)
                        cells[{x, y}].push_back(edges.size() - 1);
            }
    }
    double Distance(const Vector2f& p) const  // capped at 1
    {
        auto it = cells.find({Cell(p.x), Cell(p.y)});
        double best = 1;
        if (it != cells.end())
            for (size_t i : it->second)
                best = std::min(best, SegmentDistance(p, edges[i].first, edges[i].second));
        return best;
    }
    bool Inside(const Vector2f& p) const
    {
        bool inside = false;
        for (const auto& [a, b] : edges)
            if ((a.y > p.y) != (b.y > p.y) &&
                double(p.x) < a.x + (double(p.y) - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y))
                inside = !inside;
        return inside;
    }

private:
    static int Cell(float v) { return int(std::floor(v)); }
    std::vector<std::pair<Vector2f, Vector2f>> edges;
    std::map<std::pair<int, int>, std::vector<size_t>> cells;
};

struct Strays {
    size_t segments = 0, outside = 0;
    std::string first;
};

// Every layer as the conversion prepares it, checked against the layer's
// outline as cut and linked (before the shells, which add to the plane).
Strays CheckModel(const StlModel& model, int quality, int shells, int solid)
{
    LayerSlicingSettings s{};
    s.Optimization = 0.05f;
    s.ShellOnly = false;
    s.ShrinkQuality = ShrinkAlgorithm(quality);
    s.ExtrudedMaterialWidth = 0.7f;
    s.ShellCount = shells;
    s.InfillDistance = 2;
    s.AltInfillDistance = 2;
    s.InfillRotation = 45;
    s.InfillRotationPrLayer = 90;
    s.SolidTopLayers = s.SolidBottomLayers = solid;
    s.SolidInfillDistance = 0.7f;
    // The innermost printed shell: the fast shells' one ring at shells x W/2,
    // the offset shells' last at (shells - 1/2) W.
    const double depth = quality == 0 ? shells * 0.35 : (shells - 0.5) * 0.7;

    std::vector<std::unique_ptr<TriangleHeightIndex>> indexes;
    indexes.push_back(std::make_unique<TriangleHeightIndex>(model, Matrix4f::IDENTITY));
    std::vector<float> heights;
    for (float z = model.Min.z + 0.2f; z < model.Max.z; z += 0.4f)
        heights.push_back(z);
    std::unique_ptr<SkinLayers> skins;
    if (solid > 0)
        skins = std::make_unique<SkinLayers>(indexes, heights, s, 4);

    Strays strays;
    for (size_t layer = 0; layer < heights.size(); ++layer) {
        CuttingPlane outline;
        SliceAndCompensate(*indexes[0], heights[layer], heights[layer], s, outline);
        const Outline edges(outline);
        PreparedLayer prepared;
        PrepareLayer(*indexes[0], heights[layer], heights[layer], int(layer), s, prepared, skins.get(), 0);
        for (size_t k = 0; k + 1 < prepared.infill.size(); k += 2) {
            ++strays.segments;
            const Vector2f a = prepared.infill[k], b = prepared.infill[k + 1];
            const float length = (b - a).length();
            const int steps = std::max(1, int(std::ceil(length / 0.1f)));
            double nearest = 1;
            for (int i = 0; i <= steps; ++i)
                nearest = std::min(nearest, edges.Distance(a + (b - a) * (float(i) / float(steps))));
            // Never within depth - 0.05 of an edge at 0.1 mm steps: the whole
            // segment is on one side of every edge, so its middle tells.
            if (nearest < depth - 0.05 || !edges.Inside((a + b) * 0.5f)) {
                if (strays.outside++ == 0)
                    strays.first = "layer " + std::to_string(layer) + " from " + std::to_string(a.x) + ", " +
                                   std::to_string(a.y) + " to " + std::to_string(b.x) + ", " + std::to_string(b.y) +
                                   ": " + std::to_string(nearest) + " mm from the edge";
            }
        }
    }
    return strays;
}

// The bunny and the robot are not closed, but they are checked against the
// outlines as cut and linked, the same the infill is made in: without the
// guard the fast shells leave lines outside on both.
const char* const kModels[] = {"xyz_cube.stl",      "hinge.stl",     "gearwheel.stl",
                               "tardis.stl",        "x_end_idler.stl", "m3x10_screw.stl",
                               "extruder_body.stl", "armadillo.stl", "stanford_bunny_ascii.stl",
                               "ultimaker_robot.stl"};

TEST(InfillInsideShells, NoInfillOrSkinOfAnySharedModelLeavesTheInnermostShell)
{
    REQUIRE_SHARED_MODELS();
    DiagCapture quiet;
    const struct {
        int quality, shells;
    } kShells[] = {{0, 1}, {1, 1}, {2, 1}, {0, 2}, {2, 2}};
    for (const char* name : kModels) {
        StlModel model;
        ASSERT_TRUE(model.Read(SharedModelPath(name))) << name;
        for (const auto& shell : kShells)
            for (int solid : {0, 3}) {
                SCOPED_TRACE(std::string(name) + ", algorithm " + std::to_string(shell.quality) + ", " +
                             std::to_string(shell.shells) + " shells, " + std::to_string(solid) + " solid layers");
                const Strays strays = CheckModel(model, shell.quality, shell.shells, solid);
                EXPECT_GT(strays.segments, 0u) << "a model without infill proves nothing";
                EXPECT_EQ(strays.outside, 0u) << "of " << strays.segments << "; first " << strays.first;
            }
    }
}

}  // namespace

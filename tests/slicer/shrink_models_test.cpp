/*
 * Runs the Merrow shrinking and the infill over the linked layers of whole mesh files and looks
 * for shell corners that leave the material. ShellEveryLayer shrinks a layer, hands the resulting
 * polygon trees to CountTree and then hatches the same plane, so the infill comes after the
 * shrinking. Both add to one ShellStats per model, which the test judges at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SharedModels.h"
#include "common/Diagnostics.h"
#include "geometry/StlModel.h"
#include "layer_material.h"
#include "slicer/CuttingPlane.h"
#include "slicer/TriangleHeightIndex.h"

namespace {

struct ShellStats {
    int layers = 0, shellRings = 0, corners = 0, outside = 0, infillPoints = 0;
    std::string firstOutside;
};

void CountTree(const CuttingPlane& plane, const PolyLib::Polygon2f& p, ShellStats& stats)
{
    ++stats.shellRings;
    for (const Vector2f& v : p.vertices) {
        ++stats.corners;
        // The count is raised only for a corner outside and is 0 just once, so firstOutside keeps
        // the first such corner while outside goes on counting.
        if (!InMaterial(plane, v) && stats.outside++ == 0)
            stats.firstOutside = "z " + std::to_string(plane.Z) + " at " + std::to_string(v.x) + ", " + std::to_string(v.y);
    }
    for (const auto& h : p.holes)
        CountTree(plane, *h, stats);
    for (const auto& i : p.islands)
        CountTree(plane, *i, stats);
}

// Every layer at 0.4 mm with the default width 0.7, one shell, infill 2 mm
// apart at 45 degrees turning 90 per layer.
ShellStats ShellEveryLayer(const StlModel& model)
{
    ShellStats stats;
    ForEachLinkedLayer(model, [&](CuttingPlane& plane, int layer) {
        ++stats.layers;
        plane.ShrinkMerrow(0.7f, 1);
        // Outline, half width, one shell; the shrinking stops early only
        // when a layer has shrunk to nothing.
        EXPECT_GE(plane.shells.size(), 2u);
        EXPECT_TRUE(plane.shells.size() == 3u || plane.shells.back().polygons.empty());
        // Starts at 1 because layer 0 is the outline itself, whose corners lie on the material's
        // edge and show nothing about the shrinking.
        for (size_t s = 1; s < plane.shells.size(); ++s)
            for (const auto& tree : plane.shells[s].polygons)
                CountTree(plane, *tree, stats);

        // Whole pairs of finite points.
        std::vector<Vector2f> infill;
        plane.CalcInFill(infill, layer, 2, 45, 90);
        EXPECT_EQ(infill.size() % 2, 0u);
        for (const Vector2f& p : infill)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        stats.infillPoints += int(infill.size());
    });
    return stats;
}

TEST(ShrinkModels, EveryShellCornerOfEveryLayerLiesInTheMaterial)
{
    REQUIRE_SHARED_MODELS();
    for (const char* name : {"xyz_cube.stl", "hinge.stl", "gearwheel.stl", "tardis.stl", "x_end_idler.stl",
                             "m3x10_screw.stl", "extruder_body.stl", "armadillo.stl", "stanford_bunny_ascii.stl",
                             "ultimaker_robot.stl"}) {
        SCOPED_TRACE(name);
        StlModel model;
        ASSERT_TRUE(model.Read(SharedModelPath(name)));
        ShellStats stats = ShellEveryLayer(model);
        EXPECT_GT(stats.layers, 10);
        // Compares totals, not single layers: a layer shrunk to nothing adds no rings, and layers
        // with several rings can make up for it.
        EXPECT_GE(stats.shellRings, stats.layers);
        EXPECT_EQ(stats.outside, 0) << "of " << stats.corners << " corners; first " << stats.firstOutside;
        EXPECT_GT(stats.infillPoints, 0);
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SharedModels.h"
#include "common/Diagnostics.h"
#include "geometry/StlModel.h"
#include "layer_material.h"
#include "slicer/CuttingPlane.h"
#include "slicer/TriangleHeightIndex.h"

namespace {

struct InfillStats {
    int layers = 0, segments = 0, outside = 0;
    std::string firstOutside;
};

void CountOutside(InfillStats& stats, int layer, const Vector2f& where)
{
    if (stats.outside++ == 0)
        stats.firstOutside = "layer " + std::to_string(layer) + " at " + std::to_string(where.x) + ", " +
                             std::to_string(where.y);
}

// Every layer at 0.4 mm with the default width 0.7, one shell, infill 2 mm
// apart at 45 degrees turning 90 per layer. A segment whose midpoint lies
// outside the material prints across a hole, a notch or beside the part.
// The robust offsets ("Nice") are held to more: every infill segment and
// every edge of every printed shell lies wholly in the material.
InfillStats HatchEveryLayer(const StlModel& model, int shrinkQuality)
{
    InfillStats stats;
    const bool whole = shrinkQuality == 1;
    ForEachLinkedLayer(model, [&](CuttingPlane& plane, int layer) {
        ++stats.layers;
        plane.ShrinkByQuality(ShrinkAlgorithm(shrinkQuality), 0.7f, 1);
        std::vector<Vector2f> infill;
        plane.CalcInFill(infill, layer, 2, 45, 90);
        EXPECT_EQ(infill.size() % 2, 0u);
        for (size_t k = 0; k + 1 < infill.size(); k += 2) {
            ++stats.segments;
            Vector2f mid = (infill[k] + infill[k + 1]) * 0.5f;
            bool inside = whole ? SegmentInMaterial(plane, infill[k], infill[k + 1]) : InMaterial(plane, mid);
            if (!inside)
                CountOutside(stats, layer, mid);
        }
        if (!whole)
            return;
        for (const std::vector<Vector2f>& v : PrintedRings(plane))
            for (size_t i = 0; i < v.size(); ++i)
                if (!SegmentInMaterial(plane, v[i], v[(i + 1) % v.size()]))
                    CountOutside(stats, layer, v[i]);
    });
    return stats;
}

// The closed models, with the number of segments the fast and the Merrow
// shrinking may still leave outside the material (measured, not wished for):
// - the fast shrinking makes no effort against rings that cross themselves
//   where the part is narrower than the shell depth, and the hatch then pairs
//   its hits wrongly there;
// - the Merrow shells have no union of rings: where a wall is thinner than
//   the shells need, an outline and the hole beside it (or two sides of one
//   ring) overlap and a few hits pair wrongly too.
// Before the shells kept their rings on the material's side of thin walls,
// Merrow left 144 segments outside on extruder_body and 54 on x_end_idler;
// with the outlines simplified to 0.025 mm, extruder_body's 38 became 30 and
// armadillo's 1 became 2. The robust offsets may leave none.
struct ModelLimits {
    const char* name;
    int fastLimit;
    int merrowLimit;
};

const ModelLimits kModels[] = {
    {"xyz_cube.stl", 2, 0},      {"hinge.stl", 0, 0},          {"gearwheel.stl", 0, 0},
    {"tardis.stl", 0, 4},        {"x_end_idler.stl", 8, 10},   {"m3x10_screw.stl", 0, 0},
    {"extruder_body.stl", 1, 30}, {"armadillo.stl", 5, 2},
};

TEST(InfillModels, InfillSegmentsOfEveryLayerLieInTheMaterial)
{
    REQUIRE_SHARED_MODELS();
    for (const ModelLimits& m : kModels) {
        StlModel model;
        ASSERT_TRUE(model.Read(SharedModelPath(m.name))) << m.name;
        for (int quality : {0, 1, 2}) {
            SCOPED_TRACE(std::string(m.name) + (quality == 0 ? " fast" : quality == 1 ? " Nice" : " Merrow"));
            InfillStats stats = HatchEveryLayer(model, quality);
            EXPECT_GT(stats.layers, 10);
            EXPECT_GT(stats.segments, 0);  // a layer without infill proves nothing
            const int limit = quality == 0 ? m.fastLimit : quality == 1 ? 0 : m.merrowLimit;
            EXPECT_LE(stats.outside, limit) << "of " << stats.segments << " segments; first " << stats.firstOutside;
        }
    }
}

}  // namespace

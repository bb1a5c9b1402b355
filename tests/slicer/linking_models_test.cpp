#include <gtest/gtest.h>

#include "SharedModels.h"
#include "cutting_fixtures.h"
#include "slicer/TriangleHeightIndex.h"

namespace {

struct LayerStats {
    int layers = 0, failed = 0, polygons = 0;
    std::string firstFailure;
};

// Cuts and links every layer from half a step above the bottom, the way the
// conversion steps through a model, checking each linked layer: every
// segment is used exactly once and the outlines together enclose a positive
// area clockwise.
LayerStats LinkEveryLayer(const StlModel& model, float step, std::string& messages)
{
    LayerStats stats;
    TriangleHeightIndex index(model, Matrix4f::IDENTITY);
    std::vector<uint32_t> scratch;
    for (float z = model.Min.z + step / 2; z < model.Max.z; z += step) {
        CuttingPlane plane;
        index.Cut(z, plane, scratch);
        bool ok = false;
        messages += LinkQuietly(plane, z, 0.0f, ok);
        ++stats.layers;
        if (!ok) {
            if (stats.failed++ == 0) stats.firstFailure = std::to_string(z);
            continue;
        }
        size_t points = 0;
        double area = 0;
        for (const Poly& poly : plane.polygons) {
            points += poly.points.size();
            area += SignedArea2(plane, poly);
        }
        EXPECT_EQ(points, plane.lines.size()) << "z " << z;
        if (!plane.polygons.empty()) {
            EXPECT_LT(area, 0) << "z " << z;
        }
        stats.polygons += int(plane.polygons.size());
    }
    return stats;
}

}  // namespace

TEST(LinkingModels, EveryLayerOfTheClosedModelsLinksAtTheFirstTry)
{
    REQUIRE_SHARED_MODELS();
    for (const char* name : {"xyz_cube.stl", "hinge.stl", "gearwheel.stl", "tardis.stl", "x_end_idler.stl",
                             "m3x10_screw.stl", "extruder_body.stl", "armadillo.stl"}) {
        StlModel m;
        ASSERT_TRUE(m.Read(SharedModelPath(name))) << name;
        std::string messages;
        LayerStats stats = LinkEveryLayer(m, 0.4f, messages);
        EXPECT_EQ(stats.failed, 0) << name << " first failure at z " << stats.firstFailure;
        EXPECT_GT(stats.layers, 10) << name;
        EXPECT_GE(stats.polygons, stats.layers) << name;
        EXPECT_EQ(messages, "") << name;
    }
}

TEST(LinkingModels, DamagedMeshes)
{
    REQUIRE_SHARED_MODELS();
    std::string messages;
    StlModel small;
    ASSERT_TRUE(small.Read(SharedModelPath("damaged/hinge_gap_small.stl")));
    EXPECT_EQ(LinkEveryLayer(small, 0.4f, messages).failed, 0);  // 0.09 mm gaps are bridged

    StlModel large;
    ASSERT_TRUE(large.Read(SharedModelPath("damaged/hinge_gap_large.stl")));
    messages.clear();
    LayerStats stats = LinkEveryLayer(large, 0.4f, messages);
    EXPECT_GT(stats.failed, 0);                  // the layers below the hole's top
    EXPECT_LT(stats.failed, stats.layers);       // but not the ones above
    EXPECT_NE(messages.find("mm away - aborting\n"), std::string::npos);

    StlModel pair;
    ASSERT_TRUE(pair.Read(SharedModelPath("damaged/xyz_cube_pair_nonmanifold.stl")));
    messages.clear();
    EXPECT_EQ(LinkEveryLayer(pair, 0.4f, messages).failed, 0);  // two cubes touching along an edge
}

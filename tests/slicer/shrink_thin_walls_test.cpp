#include <gtest/gtest.h>

#include <vector>

#include "layer_material.h"
#include "shrink_planes.h"
#include "slicer/CuttingPlane.h"

namespace {

// Layers whose walls are thinner than the inner shell needs. The inner
// shell cannot follow them, but the infill inside it must still keep out of
// the notch or hole beside the wall.
struct ThinWall {
    const char* name;
    std::vector<std::vector<Vector2f>> rings;
};

const ThinWall kThinWalls[] = {
    // A U: a notch from the top with a 1 mm floor under it.
    {"notch over a thin floor", {{{0, 0}, {0, 20}, {5, 20}, {5, 1}, {15, 1}, {15, 20}, {20, 20}, {20, 0}}}},
    // A U whose floor carries a foot at its far end, so that material lies
    // on both sides of the notch's thin floor.
    {"notch between a body and a foot",
     {{{0, 0}, {0, 20}, {20, 20}, {20, 6}, {6, 6}, {6, 1}, {18, 1}, {18, 4}, {24, 4}, {24, 0}}}},
    // A long hole 1.2 mm from the outline's sides: the grown hole pushes out
    // through the inner shell on three sides.
    {"hole near the outline", {{{0, 0}, {0, 20}, {20, 20}, {20, 0}}, {{1.2f, 1.2f}, {8, 1.2f}, {8, 18.8f}, {1.2f, 18.8f}}}},
    // Two holes with a 1 mm wall between them.
    {"two holes side by side",
     {{{0, 0}, {0, 20}, {20, 20}, {20, 0}}, {{3, 3}, {9.5f, 3}, {9.5f, 17}, {3, 17}}, {{10.5f, 3}, {17, 3}, {17, 17}, {10.5f, 17}}}},
};

TEST(ShrinkThinWalls, MerrowInfillKeepsOutOfNotchesAndHoles)
{
    for (const ThinWall& wall : kThinWalls)
        for (int layer = 0; layer < 4; ++layer) {
            SCOPED_TRACE(testing::Message() << wall.name << ", layer " << layer);
            CuttingPlane plane;
            for (const auto& ring : wall.rings)
                AddRing(plane, ring);
            plane.Min = {0, 0};
            plane.Max = {24, 20};
            plane.ShrinkMerrow(0.7f, 1);
            std::vector<Vector2f> infill;
            plane.CalcInFill(infill, layer, 0.5f, 45, 90);
            EXPECT_GT(infill.size(), 8u);
            for (size_t k = 0; k + 1 < infill.size(); k += 2) {
                Vector2f mid = (infill[k] + infill[k + 1]) * 0.5f;
                EXPECT_TRUE(InMaterial(plane, mid)) << mid.x << " " << mid.y;
            }
        }
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "shrink_planes.h"
#include "slicer/ClipperPaths.h"

namespace {

// The grid is fine enough that float coordinates anywhere on a bed come back
// unchanged: what the library leaves alone, the slicer gets back bit for bit.
TEST(ClipperGrid, FloatCoordinatesOnABedComeBackExactly)
{
    std::vector<Vector2f> points;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < 20000; ++i)
        points.emplace_back(1 + 219 * next(), 1 + 219 * next());
    points.emplace_back(1.0f, 220.0f);
    const ClipperGrid grid = ClipperGrid::Around(points);
    size_t moved = 0;
    for (const Vector2f& p : points) {
        const Vector2f back = grid.FromGrid(grid.ToGrid(p));
        moved += back.x != p.x || back.y != p.y;
    }
    EXPECT_EQ(moved, 0u);
}

// A part wider than the library's fast range (214 mm about the origin) is
// offset as exactly as a small one.
TEST(ClipperGrid, APartBeyondTheFastRangeStillGetsExactShells)
{
    CuttingPlane plane;
    plane.Z = 0.2f;
    AddSquare(plane, 5, 5, 300, true);
    plane.ShrinkNice(0.5f, 1);
    ASSERT_EQ(plane.shells.size(), 3u);
    const float inset[3] = {0, 0.25f, 0.75f};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(plane.shells[i].polygons.size(), 1u);
        const std::vector<Vector2f>& ring = plane.shells[i].polygons[0]->vertices;
        EXPECT_EQ(ring.size(), 4u) << "convex corners stay sharp";
        const Box b = BoundsOf(ring);
        EXPECT_NEAR(b.x0, 5 + inset[i], 1e-4);
        EXPECT_NEAR(b.y0, 5 + inset[i], 1e-4);
        EXPECT_NEAR(b.x1, 305 - inset[i], 1e-4);
        EXPECT_NEAR(b.y1, 305 - inset[i], 1e-4);
    }
}

}  // namespace

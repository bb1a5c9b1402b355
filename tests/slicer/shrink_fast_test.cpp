#include <gtest/gtest.h>

#include <cmath>

#include "shrink_planes.h"

namespace {

TEST(ShrinkFast, SquareMovesInByTheShellDepth)
{
    CuttingPlane plane;
    AddSquare(plane, 0, 0, 20, true);
    plane.ShrinkFast(0.5f * 0.5f, 2);  // width 0.5, two shells: 0.5 deep

    ASSERT_EQ(plane.offsetPolygons.size(), 1u);
    std::vector<Vector2f> ring = OffsetRingPoints(plane, 0);
    ASSERT_EQ(ring.size(), 4u);
    const Vector2f expected[] = {{0.5f, 0.5f}, {0.5f, 19.5f}, {19.5f, 19.5f}, {19.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(ring[i].x, expected[i].x, 1e-5f);
        EXPECT_NEAR(ring[i].y, expected[i].y, 1e-5f);
    }
    EXPECT_FALSE(plane.offsetPolygons[0].hole);
    EXPECT_TRUE(plane.shells.empty());
}

TEST(ShrinkFast, NoShellsCopiesTheOutline)
{
    CuttingPlane plane;
    AddRing(plane, {{0, 0}, {0, 7}, {3, 9}, {8, 4}, {6, 0}});
    AddSquare(plane, 2, 2, 1, false);
    plane.ShrinkFast(0.35f, 0);
    ASSERT_EQ(plane.offsetPolygons.size(), 2u);
    ASSERT_EQ(plane.offsetVertices.size(), plane.vertices.size());
    for (size_t i = 0; i < plane.vertices.size(); ++i)
        EXPECT_EQ(plane.offsetVertices[i], plane.vertices[i]);
}

TEST(ShrinkFast, HoleGrowsAndConcaveCornerMovesOut)
{
    CuttingPlane plane;
    AddSquare(plane, 1, 1, 2, false);  // hole 1..3
    AddRing(plane, {{0, 0}, {0, 10}, {5, 10}, {5, 5}, {10, 5}, {10, 0}});  // L shape
    plane.ShrinkFast(1, 1);
    Box hole = BoundsOf(OffsetRingPoints(plane, 0));
    EXPECT_NEAR(hole.x0, 0, 1e-5f);
    EXPECT_NEAR(hole.y1, 4, 1e-5f);
    std::vector<Vector2f> ell = OffsetRingPoints(plane, 1);
    EXPECT_NEAR(ell[3].x, 4, 1e-5f);  // the inner corner (5, 5) moves to (4, 4)
    EXPECT_NEAR(ell[3].y, 4, 1e-5f);
}

TEST(ShrinkFast, StraightAndReversingCornersMoveRightOfTheIncomingEdge)
{
    CuttingPlane plane;
    // A collinear point on the left side, and a zero-width spike on the top.
    AddRing(plane, {{0, 0}, {0, 5}, {0, 10}, {5, 10}, {5, 14}, {5, 10}, {10, 10}, {10, 0}});
    plane.ShrinkFast(1, 1);
    std::vector<Vector2f> ring = OffsetRingPoints(plane, 0);
    ASSERT_EQ(ring.size(), 8u);
    for (const Vector2f& p : ring)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_NEAR(ring[1].x, 1, 1e-5f);  // (0, 5) going up: to +x
    EXPECT_NEAR(ring[1].y, 5, 1e-5f);
    EXPECT_NEAR(ring[4].x, 6, 1e-5f);  // the spike's tip (5, 14), arriving upwards
    EXPECT_NEAR(ring[4].y, 14, 1e-5f);
}

}  // namespace

namespace {

TEST(ShrinkFast, NearlyReversingCornersStayNearTheirCorner)
{
    // Slivers such as meshes have: a needle 0.001 mm wide and 8 mm long on
    // top of a square, and a notch just as thin cut into its bottom.
    CuttingPlane plane;
    AddRing(plane, {{0, 0}, {0, 10}, {5, 10}, {5.0005f, 18}, {5.001f, 10}, {10, 10}, {10, 0},
                    {5.001f, 0}, {5.0005f, 8}, {5, 0}});
    const float d = 0.35f;
    plane.ShrinkFast(d, 1);
    const std::vector<Vector2f> ring = OffsetRingPoints(plane, 0);
    ASSERT_EQ(ring.size(), 10u);
    for (size_t k = 0; k < ring.size(); ++k) {
        const Vector2f corner = plane.vertices[plane.polygons[0].points[k]];
        EXPECT_LE((ring[k] - corner).length(), 10 * d + 1e-4f) << "corner " << k;
    }
    // Ordinary corners are placed exactly as before: the square's corner at (10, 0).
    EXPECT_NEAR(ring[6].x, 10 - d, 1e-5f);
    EXPECT_NEAR(ring[6].y, d, 1e-5f);
}

}  // namespace

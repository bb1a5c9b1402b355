#include <gtest/gtest.h>

#include "shrink_planes.h"

using PolyLib::Polygon2f;

namespace {

TEST(ShrinkMerrow, SquareGivesTheOutlineAndThreeShells)
{
    CuttingPlane plane;
    plane.Z = 3.5f;
    AddSquare(plane, 0, 0, 20, true);
    plane.ShrinkMerrow(1.0f, 2);

    ExpectSquareShells(plane, 3.5f, {20, 19, 17, 15}, 1e-4f);
    ASSERT_EQ(plane.offsetPolygons.size(), 1u);
    Box boundary = BoundsOf(OffsetRingPoints(plane, 0));
    EXPECT_NEAR(boundary.x1 - boundary.x0, 15, 1e-4f);
}

TEST(ShrinkMerrow, WidthHalfGivesSides20_19_5_18_5_17_5)
{
    CuttingPlane plane;
    AddSquare(plane, 0, 0, 20, true);
    plane.ShrinkMerrow(0.5f, 2);
    ASSERT_EQ(plane.shells.size(), 4u);
    const float sides[] = {20, 19.5f, 18.5f, 17.5f};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(Side(*plane.shells[i].polygons[0]), sides[i], 1e-4f) << i;
    Box boundary = BoundsOf(OffsetRingPoints(plane, 0));
    EXPECT_NEAR(boundary.x1 - boundary.x0, 17.5f, 1e-4f);
}

TEST(ShrinkMerrow, SquareHoleGrowsRoundedAndStaysNested)
{
    CuttingPlane plane;
    AddSquare(plane, 8, 8, 4, false);  // the hole first: nesting must not depend on order
    AddSquare(plane, 0, 0, 20, true);
    plane.ShrinkMerrow(0.5f, 2);
    ASSERT_EQ(plane.shells.size(), 4u);

    for (size_t i = 0; i < plane.shells.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(plane.shells[i].polygons.size(), 1u);
        const Polygon2f& outline = *plane.shells[i].polygons[0];
        EXPECT_FALSE(outline.hole);
        EXPECT_EQ(outline.vertices.size(), 4u);
        ASSERT_EQ(outline.holes.size(), 1u);
        const Polygon2f& hole = *outline.holes[0];
        EXPECT_TRUE(hole.hole);
        if (i == 0) {
            EXPECT_EQ(hole.vertices.size(), 4u);
        } else {
            // Every grown corner is an arc of three points (the arcs of later
            // layers round the points of earlier ones, so the count grows).
            EXPECT_GE(hole.vertices.size(), 12u);
            EXPECT_GT(Side(hole), Side(*plane.shells[i - 1].polygons[0]->holes[0]));
        }
        for (const Vector2f& p : hole.vertices)
            EXPECT_TRUE(PolyLib::PointInside(outline, p));
    }
    // The boundary lists the outline, then its hole.
    ASSERT_EQ(plane.offsetPolygons.size(), 2u);
    EXPECT_FALSE(plane.offsetPolygons[0].hole);
    EXPECT_TRUE(plane.offsetPolygons[1].hole);
    EXPECT_NEAR(BoundsOf(OffsetRingPoints(plane, 1)).x0, 8 - 1.25f, 1e-3f);
}

TEST(ShrinkMerrow, CornersStayInTheMaterialWhereWallsAreThin)
{
    // Two holes 1 mm apart, the left one 1 mm from the outline's edge. With
    // width 1 the shells reach 1.5 mm deep, so the grown holes would cross
    // into each other and out through the outline.
    CuttingPlane plane;
    AddSquare(plane, 0, 0, 20, true);
    AddSquare(plane, 1, 5, 4, false);
    AddSquare(plane, 6, 4, 6, false);
    plane.ShrinkMerrow(1.0f, 1);
    ASSERT_EQ(plane.shells.size(), 3u);
    auto inMaterial = [](const Vector2f& p) {
        bool inOutline = p.x > 0 && p.x < 20 && p.y > 0 && p.y < 20;
        bool inLeftHole = p.x > 1 && p.x < 5 && p.y > 5 && p.y < 9;
        bool inRightHole = p.x > 6 && p.x < 12 && p.y > 4 && p.y < 10;
        return inOutline && !inLeftHole && !inRightHole;
    };
    int holeCorners = 0;
    for (size_t s = 1; s < plane.shells.size(); ++s)
        for (const auto& outline : plane.shells[s].polygons) {
            for (const Vector2f& p : outline->vertices)
                EXPECT_TRUE(inMaterial(p)) << s << ": " << p.x << ", " << p.y;
            for (const auto& hole : outline->holes)
                for (const Vector2f& p : hole->vertices) {
                    ++holeCorners;
                    EXPECT_TRUE(inMaterial(p)) << s << ": " << p.x << ", " << p.y;
                }
        }
    EXPECT_GT(holeCorners, 0);
}

TEST(ShrinkMerrow, NoShellsStillMakesTheHalfWidthLayer)
{
    CuttingPlane plane;
    AddSquare(plane, 0, 0, 10, true);
    plane.ShrinkMerrow(0.8f, 0);
    ASSERT_EQ(plane.shells.size(), 2u);
    EXPECT_NEAR(Side(*plane.shells[1].polygons[0]), 9.2f, 1e-4f);
}

TEST(ShrinkByQuality, ChoosesTheAlgorithm)
{
    for (int quality = 0; quality <= 3; ++quality) {
        SCOPED_TRACE(quality);
        CuttingPlane plane;
        AddSquare(plane, 0, 0, 20, true);
        plane.ShrinkByQuality(ShrinkAlgorithm(quality), 0.5f, 2);
        switch (quality) {
        case 0:  // one ring at the depth of the innermost shell's centre line
            EXPECT_TRUE(plane.shells.empty());
            ASSERT_EQ(plane.offsetPolygons.size(), 1u);
            EXPECT_NEAR(BoundsOf(OffsetRingPoints(plane, 0)).x0, 0.5f, 1e-5f);
            break;
        case 1:  // the robust offsets: the same layers as Merrow's
        case 2:
            EXPECT_EQ(plane.shells.size(), 4u);
            ASSERT_EQ(plane.offsetPolygons.size(), 1u);
            EXPECT_NEAR(BoundsOf(OffsetRingPoints(plane, 0)).x0, 1.25f, 1e-5f);
            EXPECT_EQ(plane.clipInfill, quality == 1);
            break;
        default:  // nothing: no shells and no infill boundary
            EXPECT_TRUE(plane.shells.empty());
            EXPECT_TRUE(plane.offsetPolygons.empty());
            EXPECT_TRUE(plane.offsetVertices.empty());
        }
    }
}

}  // namespace

namespace {

TEST(ShrinkMerrow, HugeShellCountStopsOnceNothingIsLeft)
{
    // 1e9 shells of a 20 mm square: all but the first few are empty, and
    // making them one by one would take minutes and gigabytes.
    CuttingPlane plane;
    AddSquare(plane, 0, 0, 20, true);
    plane.ShrinkMerrow(1.0f, 1000000000);
    ASSERT_LE(plane.shells.size(), 15u);
    EXPECT_TRUE(plane.shells.back().polygons.empty());
    EXPECT_FALSE(plane.shells[plane.shells.size() - 2].polygons.empty());
    EXPECT_TRUE(plane.offsetPolygons.empty()) << "the innermost layer is empty: no infill";
}

}  // namespace

#include <gtest/gtest.h>

#include <vector>

#include "shrink_planes.h"
#include "slicer/CuttingPlane.h"
#include "slicer/HoleCompensation.h"

namespace {

std::vector<Vector2f> RingPoints(const CuttingPlane& plane, size_t i)
{
    std::vector<Vector2f> ring;
    for (int index : plane.polygons[i].points)
        ring.push_back(plane.vertices[size_t(index)]);
    return ring;
}

// A 40 mm square outline, a 20 mm square hole in it and a 10 mm square post
// standing in the hole. The hole is found by lying inside the outline, not
// by its turn: here every ring runs clockwise.
CuttingPlane PostInAHole()
{
    CuttingPlane plane;
    AddSquare(plane, 0, 0, 40, true);
    AddSquare(plane, 10, 10, 20, true);
    AddSquare(plane, 15, 15, 10, true);
    return plane;
}

TEST(HoleCompensation, HolesGrowOrShrinkAsSquaresAndNothingElseMoves)
{
    const struct {
        float distance;
        Box hole;
    } kCases[] = {
        {0.5f, {9.5f, 9.5f, 30.5f, 30.5f}},
        {-0.5f, {10.5f, 10.5f, 29.5f, 29.5f}},
        {-15.0f, {10, 10, 30, 30}},  // would close the 20 mm hole: it keeps its size
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.distance);
        const CuttingPlane before = PostInAHole();
        CuttingPlane plane = before;
        CompensateHoles(plane, c.distance);
        ASSERT_EQ(plane.polygons.size(), 3u);
        EXPECT_EQ(RingPoints(plane, 0), RingPoints(before, 0)) << "the outline, first and as it was";
        EXPECT_EQ(RingPoints(plane, 1), RingPoints(before, 2)) << "the post, an outline inside the hole";
        const std::vector<Vector2f> hole = RingPoints(plane, 2);
        EXPECT_EQ(hole.size(), 4u) << "sharp corners stay sharp";
        const Box b = BoundsOf(hole);
        EXPECT_NEAR(b.x0, c.hole.x0, 1e-4);
        EXPECT_NEAR(b.y0, c.hole.y0, 1e-4);
        EXPECT_NEAR(b.x1, c.hole.x1, 1e-4);
        EXPECT_NEAR(b.y1, c.hole.y1, 1e-4);
        plane.CalcHoleAndCenter(plane.polygons[2]);
        EXPECT_TRUE(plane.polygons[2].hole) << "the new ring turns as a hole does";
    }
}

TEST(HoleCompensation, GrownHolesThatMeetBecomeOne)
{
    CuttingPlane plane;
    AddSquare(plane, 0, 0, 30, true);
    AddSquare(plane, 5, 5, 9.8f, false);   // 0.4 mm of wall between the two holes
    AddSquare(plane, 15.2f, 5, 9.8f, false);
    CompensateHoles(plane, 0.3f);
    ASSERT_EQ(plane.polygons.size(), 2u);
    const Box b = BoundsOf(RingPoints(plane, 1));
    EXPECT_NEAR(b.x0, 4.7f, 1e-4);
    EXPECT_NEAR(b.x1, 25.3f, 1e-4);
}

}  // namespace

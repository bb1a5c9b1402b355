/*
 * Pins down the geometric primitives one at a time: turning angle, extent along a segment, segment
 * intersection, squared distance and point in polygon. The inputs are small enough to work out by
 * hand, and much of the weight lies on degenerate ones such as zero-length segments, collinear
 * overlaps, exact reversals and a ring of two points.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "polylib_shapes.h"

using namespace PolyLib;

namespace {

const float kPi = 3.14159265358979f;

// The expected value is the unsigned turn plus pi, so a quarter turn gives 0.5 pi + pi = 1.5 pi to
// either side. Straight on is the exception: it gives -pi, not pi.
TEST(PolyLibAngle, TurningAngleShiftedByPi)
{
    EXPECT_FLOAT_EQ(Angle({1, 0}, {1, 0}), -kPi);         // straight on
    EXPECT_FLOAT_EQ(Angle({1, 0}, {0, 1}), 1.5f * kPi);   // quarter turn either way
    EXPECT_FLOAT_EQ(Angle({1, 0}, {0, -1}), 1.5f * kPi);
    EXPECT_FLOAT_EQ(Angle({1, 0}, {-1, 0}), 2 * kPi);     // reversal
    EXPECT_FLOAT_EQ(Angle({2, 0}, {0, 3}), 1.5f * kPi);   // lengths do not matter
}

TEST(PolyLibAngle, NearlyEqualDirectionsStayFinite)
{
    // For this unit vector the rounded cosine with itself comes out above 1.
    Vector2f a = Vector2f(0.1f, 1.67f).getNormalized();
    // Guards the test's own premise: an inverse cosine of a value above 1 is NaN, and without that
    // rounding the next two checks would prove nothing about it.
    ASSERT_GT(a.dot(a) / (a.length() * a.length()), 1.0f);
    EXPECT_FLOAT_EQ(Angle(a, a), -kPi);
    EXPECT_FLOAT_EQ(Angle(a, -a), 2 * kPi);
    // A zero vector has no direction, so only a finite result is asked for, not a particular one.
    EXPECT_TRUE(std::isfinite(Angle({0, 0}, {1, 0})));
}

TEST(PolyLibOnSegment, ExtentAlongTheSegment)
{
    // Every point tried here lies on the segment's line, so these checks say nothing about points
    // beside it.
    EXPECT_TRUE(OnSegment({5, 0}, {0, 0}, {10, 0}));
    EXPECT_TRUE(OnSegment({10, 0}, {10, 0}, {0, 0}));  // ends inclusive, either order
    EXPECT_FALSE(OnSegment({11, 0}, {0, 0}, {10, 0}));
    EXPECT_TRUE(OnSegment({3, 2}, {3, 0}, {3, 4}));     // vertical: judged by y
    EXPECT_FALSE(OnSegment({3, 5}, {3, 0}, {3, 4}));
}

struct IntersectCase {
    const char* name;
    Vector2f p1, p2, q1, q2;
    int count;
    // Compared in order and only up to count; rows with fewer hits leave the rest empty. For an
    // overlap the order matters: the second segment running from 8 to 2 expects (8, 0) first.
    Vector2f point0, point1;
};

TEST(PolyLibIntersect, CasesTable)
{
    // In the first two rows the lines meet at (5, 5), but in the second the first segment stops at
    // (4, 4), so nothing is hit.
    const IntersectCase cases[] = {
        {"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, 1, {5, 5}, {}},
        {"crossing off the ends", {0, 0}, {4, 4}, {0, 10}, {10, 0}, 0, {}, {}},
        {"parallel disjoint", {0, 0}, {10, 0}, {0, 1}, {10, 1}, 0, {}, {}},
        {"collinear overlapping", {0, 0}, {10, 0}, {5, 0}, {15, 0}, 2, {5, 0}, {10, 0}},
        {"collinear, second inside first", {0, 0}, {10, 0}, {8, 0}, {2, 0}, 2, {8, 0}, {2, 0}},
        {"collinear disjoint", {0, 0}, {4, 0}, {5, 0}, {9, 0}, 0, {}, {}},
        {"collinear touching end to end", {0, 0}, {5, 0}, {5, 0}, {9, 0}, 1, {5, 0}, {}},
        {"touching at an end point", {0, 0}, {10, 0}, {10, 0}, {10, 5}, 1, {10, 0}, {}},
        {"end on the other's interior", {0, 0}, {10, 0}, {4, 0}, {4, 5}, 1, {4, 0}, {}},
        {"vertical collinear overlap", {0, 0}, {0, 10}, {0, 4}, {0, 20}, 2, {0, 4}, {0, 10}},
        {"point on segment", {3, 0}, {3, 0}, {0, 0}, {10, 0}, 1, {3, 0}, {}},
        {"point off segment", {3, 1}, {3, 1}, {0, 0}, {10, 0}, 0, {}, {}},
        {"segment through point", {0, 0}, {10, 0}, {7, 0}, {7, 0}, 1, {7, 0}, {}},
        {"two equal points", {2, 2}, {2, 2}, {2, 2}, {2, 2}, 1, {2, 2}, {}},
        {"two different points", {2, 2}, {2, 2}, {2, 3}, {2, 3}, 0, {}, {}},
    };
    for (const IntersectCase& c : cases) {
        SCOPED_TRACE(c.name);
        SegmentIntersection hit;
        // A wrong count ends the whole test here, because the points compared below would then
        // have no meaning.
        ASSERT_EQ(Intersect(c.p1, c.p2, c.q1, c.q2, hit), c.count);
        EXPECT_EQ(hit.count, c.count);
        if (c.count >= 1) {
            EXPECT_NEAR(hit.point[0].x, c.point0.x, 1e-5f);
            EXPECT_NEAR(hit.point[0].y, c.point0.y, 1e-5f);
        }
        if (c.count == 2) {
            EXPECT_NEAR(hit.point[1].x, c.point1.x, 1e-5f);
            EXPECT_NEAR(hit.point[1].y, c.point1.y, 1e-5f);
        }
    }
}

TEST(PolyLibIntersect, CrossingReportsParametersOnBothSegments)
{
    SegmentIntersection hit;
    ASSERT_EQ(Intersect({0, 0}, {10, 0}, {2, -1}, {2, 3}, hit), 1);
    // The segments meet at (2, 0): 2 of 10 along the first, and 1 of 4 up from y = -1 along the
    // second.
    EXPECT_FLOAT_EQ(hit.along[0], 0.2f);   // along the first segment
    EXPECT_FLOAT_EQ(hit.along[1], 0.25f);  // along the second
}

TEST(PolyLibDistanceSquared, NearestPartOfTheSegment)
{
    EXPECT_FLOAT_EQ(DistanceSquared({5, 3}, {0, 0}, {10, 0}), 9);    // beside the middle
    // The nearest point is the end (10, 0), giving 3 * 3 + 4 * 4 = 25; measuring to the endless
    // line would give 16.
    EXPECT_FLOAT_EQ(DistanceSquared({13, 4}, {0, 0}, {10, 0}), 25);  // beyond the end
    EXPECT_FLOAT_EQ(DistanceSquared({-3, -4}, {0, 0}, {10, 0}), 25); // before the start
    EXPECT_FLOAT_EQ(DistanceSquared({1, 1}, {2, 2}, {2, 2}), 2);     // a point segment
}

TEST(PolyLibPointInside, OutlinesHolesAndConcaveCorners)
{
    auto square = MakePolygon(ClockwiseRect(0, 0, 10, 10));
    EXPECT_TRUE(PointInside(*square, {1, 1}));
    EXPECT_TRUE(PointInside(*square, {5, 9.9f}));
    EXPECT_FALSE(PointInside(*square, {-1, 1}));
    EXPECT_FALSE(PointInside(*square, {11, 12}));

    auto hole = MakePolygon(CounterClockwiseRect(0, 0, 10, 10), true);
    // Reversed winding and the hole flag do not flip the answer: it concerns the enclosed area,
    // not the material.
    EXPECT_TRUE(PointInside(*hole, {1, 1}));  // inside the hole's area
    EXPECT_FALSE(PointInside(*hole, {-1, 1}));

    // L shape: the notch at the upper right is outside.
    auto ell = MakePolygon({{0, 0}, {0, 10}, {5, 10}, {5, 5}, {10, 5}, {10, 0}});
    EXPECT_TRUE(PointInside(*ell, {4, 6}));
    EXPECT_TRUE(PointInside(*ell, {6, 4}));
    EXPECT_FALSE(PointInside(*ell, {6, 6}));
    EXPECT_FALSE(PointInside(*ell, {9, 9}));

    // A narrow notch from the top down to (5, 0.3): the corner nearest to
    // (5, -0.5) is the notch's tip, but the point lies below the outline.
    auto notched = MakePolygon({{0, 0}, {0, 10}, {4.9f, 10}, {5, 0.3f}, {5.1f, 10}, {10, 10}, {10, 0}});
    EXPECT_FALSE(PointInside(*notched, {5, -0.5f}));
    EXPECT_TRUE(PointInside(*notched, {5, 0.1f}));
    // At y = 5 the notch is open from about x = 4.95 to 5.05, so this point is in the gap.
    EXPECT_FALSE(PointInside(*notched, {5, 5}));

    auto line = MakePolygon({{0, 0}, {10, 0}});
    // Two points enclose no area, so even a point on the line between them is not inside.
    EXPECT_FALSE(PointInside(*line, {5, 0}));
}

}  // namespace

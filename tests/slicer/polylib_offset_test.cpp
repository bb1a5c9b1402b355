#include <gtest/gtest.h>

#include <cmath>

#include "polylib_shapes.h"

using namespace PolyLib;

namespace {

void ExpectPoint(const Vector2f& actual, float x, float y)
{
    EXPECT_NEAR(actual.x, x, 1e-4f);
    EXPECT_NEAR(actual.y, y, 1e-4f);
}

// Inside the ring or on it.
bool AllInside(const Polygon2f& outline, const std::vector<Vector2f>& points)
{
    const std::vector<Vector2f>& v = outline.vertices;
    for (const Vector2f& p : points) {
        if (PointInside(outline, p))
            continue;
        bool onRing = false;
        for (size_t i = 0; i < v.size() && !onRing; ++i)
            onRing = DistanceSquared(p, v[i], v[(i + 1) % v.size()]) < 1e-8f;
        if (!onRing)
            return false;
    }
    return true;
}

TEST(PolyLibOffset, ClockwiseSquareShrinksWithSharpCorners)
{
    auto square = MakePolygon(ClockwiseRect(0, 0, 10, 10));
    auto result = OffsetRing(*square, 1);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->vertices.size(), 4u);
    ExpectPoint(result->vertices[0], 1, 1);
    ExpectPoint(result->vertices[1], 1, 9);
    ExpectPoint(result->vertices[2], 9, 9);
    ExpectPoint(result->vertices[3], 9, 1);
    EXPECT_TRUE(result->shrunk);
    EXPECT_FALSE(result->grown);
    EXPECT_FALSE(result->hole);
}

TEST(PolyLibOffset, HoleGrowsWithThreePointArcs)
{
    auto hole = MakePolygon(CounterClockwiseRect(0, 0, 10, 10), true);
    auto result = OffsetRing(*hole, 1);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->vertices.size(), 12u);
    EXPECT_TRUE(result->hole);
    const Vector2f corners[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << "corner " << c << " point " << k);
            const Vector2f& p = result->vertices[3 * c + k];
            EXPECT_NEAR((p - corners[c]).length(), 1, 1e-5f);  // on the arc of radius 1
            EXPECT_FALSE(PointInside(*hole, p));                  // outside the old hole
        }
    // The corner at the origin: from the end of the left edge's offset, through
    // the diagonal, to the start of the bottom edge's offset.
    ExpectPoint(result->vertices[0], -1, 0);
    ExpectPoint(result->vertices[1], -std::sqrt(0.5f), -std::sqrt(0.5f));
    ExpectPoint(result->vertices[2], 0, -1);
}

TEST(PolyLibOffset, StraightAndReversingCornersMoveRightOfTheIncomingEdge)
{
    // A point in the middle of the left side.
    auto collinear = MakePolygon({{0, 0}, {0, 5}, {0, 10}, {10, 10}, {10, 0}});
    auto result = OffsetRing(*collinear, 1);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->vertices.size(), 5u);
    ExpectPoint(result->vertices[1], 1, 5);

    // A hole with a zero-width crack up from its top edge, grown by 1: the
    // crack's tip reverses exactly and moves right of the arriving edge.
    auto cracked = MakePolygon({{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 14}, {5, 10}, {0, 10}}, true);
    result = OffsetRing(*cracked, 1);
    ASSERT_TRUE(result);
    bool tipFound = false;
    for (const Vector2f& p : result->vertices) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        if (std::fabs(p.x - 6) < 1e-5f && std::fabs(p.y - 14) < 1e-5f)
            tipFound = true;
    }
    EXPECT_TRUE(tipFound) << "the tip moves to (6, 14)";

    // The same spike on an outline has no room for the offset: only the
    // square's inner ring remains.
    auto spike = MakePolygon({{0, 0}, {0, 10}, {5, 10}, {5, 14}, {5, 10}, {10, 10}, {10, 0}});
    result = OffsetRing(*spike, 1);
    ASSERT_TRUE(result);
    for (const Vector2f& p : result->vertices) {
        EXPECT_GE(p.x, 1 - 1e-5f);
        EXPECT_LE(p.x, 9 + 1e-5f);
        EXPECT_LE(p.y, 9 + 1e-5f);
    }
}

TEST(PolyLibOffset, NarrowRingsCollapseThroughTheLoopRemoval)
{
    // Narrower than twice the distance: the short ends invert and the repair
    // eats the ring down to nothing, which is dropped.
    const float widths[] = {1.0f, 1.5f, 1.9f};
    for (float w : widths) {
        SCOPED_TRACE(w);
        auto thin = MakePolygon(ClockwiseRect(0, 0, 10, w));
        EXPECT_FALSE(OffsetRing(*thin, 1));
        PolygonList a, b;
        Offset(*thin, 1, a, b);
        EXPECT_TRUE(b.empty());
    }
    // A little wider survives as a thin rectangle.
    auto wide = MakePolygon(ClockwiseRect(0, 0, 10, 2.1f));
    auto result = OffsetRing(*wide, 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->vertices.size(), 4u);
    EXPECT_NEAR(SignedArea2(result->vertices), -2 * 8 * 0.1f, 1e-3f);

    // A small triangle whose inner circle is smaller than the distance.
    auto triangle = MakePolygon({{0, 0}, {1, 1.6f}, {2, 0}});
    EXPECT_FALSE(OffsetRing(*triangle, 1));
}

TEST(PolyLibOffset, LoopRemovalDropsCornersOfShortEdges)
{
    // A chamfer of 0.28 mm at one corner: its two offset corners cross over
    // and are replaced by one.
    auto chamfered = MakePolygon({{0, 0}, {0, 10}, {9.8f, 10}, {10, 9.8f}, {10, 0}});
    auto result = OffsetRing(*chamfered, 1);
    ASSERT_TRUE(result);
    EXPECT_LT(result->vertices.size(), chamfered->vertices.size());
    EXPECT_TRUE(AllInside(*chamfered, result->vertices));
    EXPECT_LT(SignedArea2(result->vertices), 0);  // still clockwise
}

TEST(PolyLibOffset, ThinTabDoesNotSwallowItsBody)
{
    // A 1 mm tab on a 10 mm square, shrunk by 1: the tab cannot hold the
    // offset, but the square must survive.
    auto tabbed = MakePolygon({{0, 0}, {0, 10}, {4.5f, 10}, {4.5f, 15}, {5.5f, 15}, {5.5f, 10}, {10, 10}, {10, 0}});
    auto result = OffsetRing(*tabbed, 1);
    ASSERT_TRUE(result);
    EXPECT_TRUE(AllInside(*tabbed, result->vertices));
    bool bodyCorner = false;
    for (const Vector2f& p : result->vertices)
        if (std::fabs(p.x - 9) < 1e-5f && std::fabs(p.y - 9) < 1e-5f)
            bodyCorner = true;
    EXPECT_TRUE(bodyCorner);
}

TEST(PolyLibOffset, PlacementIntoTheListsAndTheFirstTree)
{
    auto outline = MakePolygon(ClockwiseRect(0, 0, 10, 10));
    auto inner = MakePolygon(CounterClockwiseRect(4, 4, 6, 6), true);
    auto far = MakePolygon(CounterClockwiseRect(20, 20, 22, 22), true);

    PolygonList a, b;
    Offset(*outline, 1, a, b);  // a is empty: the result goes to b
    ASSERT_EQ(b.size(), 1u);

    PolygonList unused;
    Offset(*inner, 1, b, unused);  // nests in b's first polygon
    EXPECT_TRUE(unused.empty());
    ASSERT_EQ(b[0]->holes.size(), 1u);
    EXPECT_TRUE(b[0]->holes[0]->hole);

    Offset(*far, 1, b, unused);  // outside b's first polygon: dropped
    EXPECT_TRUE(unused.empty());
    EXPECT_EQ(b[0]->holes.size(), 1u);
}

}  // namespace

namespace {

// Even-odd count, independent of PointInside.
bool InsideByCrossings(const std::vector<Vector2f>& ring, const Vector2f& p)
{
    bool inside = false;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Vector2f& a = ring[i];
        const Vector2f& b = ring[(i + 1) % ring.size()];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

TEST(PolyLibOffset, EveryShrunkCornerLiesInsideAtTheFullDistance)
{
    struct Shape {
        const char* name;
        std::vector<Vector2f> ring;
    };
    const Shape shapes[] = {
        {"square", ClockwiseRect(0, 0, 10, 10)},
        {"L", {{0, 0}, {0, 10}, {5, 10}, {5, 5}, {10, 5}, {10, 0}}},
        // Two notches from the left with a 0.2 mm wall between them: the loop
        // of the wall's end spans several junctions.
        {"comb", {{0, 0}, {0, 3}, {4, 3}, {4, 4.9f}, {0, 4.9f}, {0, 5.1f}, {4, 5.1f}, {4, 7}, {0, 7}, {0, 10}, {10, 10}, {10, 0}}},
        {"tab", {{0, 0}, {0, 10}, {4.5f, 10}, {4.5f, 15}, {5.5f, 15}, {5.5f, 10}, {10, 10}, {10, 0}}},
        {"nearly reversing spike", {{0, 0}, {0, 10}, {5, 10}, {5, 14}, {5.0001f, 10}, {10, 10}, {10, 0}}},
        {"zigzag", {{0, 0}, {0, 10}, {2, 6}, {4, 10}, {6, 6}, {8, 10}, {10, 10}, {10, 0}, {6, 2}, {4, 0}}},
    };
    const float distances[] = {0.35f, 1, 1.7f};
    for (const Shape& shape : shapes)
        for (float x : distances) {
            SCOPED_TRACE(testing::Message() << shape.name << " by " << x);
            auto source = MakePolygon(shape.ring);
            auto result = OffsetRing(*source, x);
            if (!result)
                continue;  // collapsed
            for (const Vector2f& p : result->vertices) {
                EXPECT_TRUE(InsideByCrossings(shape.ring, p)) << p.x << " " << p.y;
                for (size_t i = 0; i < shape.ring.size(); ++i)
                    EXPECT_GE(DistanceSquared(p, shape.ring[i], shape.ring[(i + 1) % shape.ring.size()]),
                              x * x * 0.99f)
                        << p.x << " " << p.y;
            }
        }
}

}  // namespace

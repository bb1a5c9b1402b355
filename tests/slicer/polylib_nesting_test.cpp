/*
 * Checks how polygons are sorted into a tree of outlines, holes and islands, and what becomes of
 * that tree when it is copied or shrunk. Rectangles are handed over by unique_ptr, either to
 * Insert, which builds a whole list, or to TryInsert, which tries one given parent.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "polylib_shapes.h"

using namespace PolyLib;

namespace {

// outline 0..30 with a hole 5..25 holding an island 10..20, and a second
// outline beside it.
PolygonList InsertInOrder(std::initializer_list<int> order)
{
    std::unique_ptr<Polygon2f> shapes[4] = {
        MakePolygon(ClockwiseRect(0, 0, 30, 30)),
        MakePolygon(CounterClockwiseRect(5, 5, 25, 25), true),
        MakePolygon(ClockwiseRect(10, 10, 20, 20)),
        MakePolygon(ClockwiseRect(40, 0, 50, 10)),
    };
    for (int i = 0; i < 4; ++i)
        shapes[i]->index = i;
    PolygonList list;
    // Each shape is moved out of the array, so order may name an index only once, and only from 0
    // to 3.
    for (int i : order)
        Insert(std::move(shapes[i]), list);
    return list;
}

// Looks at the list itself and not into holes or islands, so finding an index also proves that
// this polygon is not nested. The reference lasts only as long as list.
const Polygon2f& TopLevel(const PolygonList& list, int index)
{
    for (const auto& p : list)
        if (p->index == index)
            return *p;
    throw std::runtime_error("not at the top level");
}

TEST(PolyLibNesting, OutlinesFirstThenHolesGivesAFlatTree)
{
    // The order the shell code uses: every outline, then every hole.
    PolygonList list = InsertInOrder({0, 2, 3, 1});
    ASSERT_EQ(list.size(), 2u);
    const Polygon2f& outer = TopLevel(list, 0);
    EXPECT_TRUE(TopLevel(list, 3).holes.empty() && TopLevel(list, 3).islands.empty());
    ASSERT_EQ(outer.islands.size(), 1u);
    // The island entered outline 0 before the hole did, and the hole arriving last does not take
    // it over, so the two are siblings.
    ASSERT_EQ(outer.holes.size(), 1u);
    EXPECT_EQ(outer.islands[0]->index, 2);
    EXPECT_EQ(outer.holes[0]->index, 1);
}

TEST(PolyLibNesting, LaterPolygonAdoptsTheTreesItEncloses)
{
    // Inside out: the hole takes the island, then the outline takes the hole.
    PolygonList list = InsertInOrder({3, 2, 1, 0});
    ASSERT_EQ(list.size(), 2u);
    const Polygon2f& outer = TopLevel(list, 0);
    ASSERT_EQ(outer.holes.size(), 1u);
    EXPECT_TRUE(outer.islands.empty());
    ASSERT_EQ(outer.holes[0]->islands.size(), 1u);
    EXPECT_EQ(outer.holes[0]->islands[0]->index, 2);
}

TEST(PolyLibNesting, TryInsertRefusesWhatLiesOutsideAndLeavesItUntouched)
{
    auto outline = MakePolygon(ClockwiseRect(0, 0, 10, 10));
    auto outside = MakePolygon(ClockwiseRect(20, 0, 30, 10));
    EXPECT_FALSE(TryInsert(*outline, outside));
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->vertices.size(), 4u);

    // An island inside an island goes to the innermost that takes it.
    auto island = MakePolygon(ClockwiseRect(2, 2, 8, 8));
    auto speck = MakePolygon(ClockwiseRect(4, 4, 5, 5));
    EXPECT_TRUE(TryInsert(*outline, island));
    // Success empties the caller's pointer, while the refusal above left it owning its polygon.
    EXPECT_FALSE(island);
    EXPECT_TRUE(TryInsert(*outline, speck));
    ASSERT_EQ(outline->islands.size(), 1u);
    EXPECT_EQ(outline->islands[0]->islands.size(), 1u);
}

TEST(PolyLibNesting, CopiesAreDeep)
{
    PolygonLayer layer;
    Insert(MakePolygon(ClockwiseRect(0, 0, 10, 10)), layer.polygons);
    Insert(MakePolygon(CounterClockwiseRect(2, 2, 8, 8), true), layer.polygons);
    PolygonLayer copy = layer;
    // If the copy shared its nested polygons, this write would also change the layer's corner at
    // (2, 2).
    copy.polygons[0]->holes[0]->vertices[0] = {100, 100};
    EXPECT_EQ(layer.polygons[0]->holes[0]->vertices[0], Vector2f(2, 2));
}

TEST(PolyLibShrink, OutlineShrinksAndItsHoleGrowsInsideIt)
{
    auto outline = MakePolygon(ClockwiseRect(0, 0, 20, 20));
    auto hole = MakePolygon(CounterClockwiseRect(8, 8, 12, 12), true);
    ASSERT_TRUE(TryInsert(*outline, hole));
    PolygonList out, out2;
    Shrink(*outline, 1, out, out2);
    ASSERT_EQ(out2.size(), 1u);
    const Polygon2f& shrunk = *out2[0];
    EXPECT_EQ(shrunk.vertices.size(), 4u);
    EXPECT_NEAR(shrunk.vertices[0].x, 1, 1e-5f);
    ASSERT_EQ(shrunk.holes.size(), 1u);
    // Shrinking by 1 takes the outline to 1..19 and the hole from 8..12 to 7..13, with three
    // points at each of its four corners.
    const Polygon2f& grown = *shrunk.holes[0];
    EXPECT_EQ(grown.vertices.size(), 12u);  // rounded corners
    for (const Vector2f& p : grown.vertices)
        EXPECT_TRUE(PointInside(shrunk, p));

    // Shrunk past the hole's reach: the outline collapses and takes its hole
    // with it.
    PolygonList none, none2;
    // Half the width of 20 is 10, so at 11 the opposite sides have passed each other.
    Shrink(*outline, 11, none, none2);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(none2.empty());
}

}  // namespace

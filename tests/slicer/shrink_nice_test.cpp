/*
 * Checks ShrinkNice on small layers built by hand, where the depth of each ring can be worked out
 * or measured against the plane's own outline. A test fills a CuttingPlane, sets Min and Max if it
 * is to be hatched, shrinks it and only then calls CalcInFill. Shell layer 0 is the outline, layer
 * s after it lies width * (s - 0.5) deep, and the innermost layer also gives the infill boundary.
 * The later tests cover the order of infill pieces, reuse of a plane after ClearShrink, and widths
 * that cannot be offset.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "layer_material.h"
#include "shrink_planes.h"

using PolyLib::Polygon2f;

namespace {

TEST(ShrinkNice, SquareGivesTheOutlineAndSharpShells)
{
    CuttingPlane plane;
    plane.Z = 3.5f;
    AddSquare(plane, 0, 0, 20, true);
    plane.ShrinkNice(0.5f, 2);

    // The first offset is half a width and each later one a full width, taken off both sides: 20 -
    // 2 * 0.25 = 19.5, then 20 - 2 * 0.75 = 18.5 and 20 - 2 * 1.25 = 17.5.
    ExpectSquareShells(plane, 3.5f, {20, 19.5f, 18.5f, 17.5f}, 1e-5f);
    ASSERT_EQ(plane.offsetPolygons.size(), 1u);
    Box boundary = BoundsOf(OffsetRingPoints(plane, 0));
    EXPECT_NEAR(boundary.x1 - boundary.x0, 17.5f, 1e-5f);
    EXPECT_TRUE(plane.clipInfill);
}

TEST(ShrinkNice, SquareHoleGrowsRoundedAndStaysNested)
{
    CuttingPlane plane;
    AddSquare(plane, 8, 8, 4, false);  // the hole first: nesting must not depend on order
    AddSquare(plane, 0, 0, 20, true);
    plane.ShrinkNice(0.5f, 2);
    ASSERT_EQ(plane.shells.size(), 4u);
    for (size_t i = 1; i < plane.shells.size(); ++i) {
        SCOPED_TRACE(i);
        // Gives 0.25, 0.75 and 1.25 for layers 1 to 3. The outline loses twice this and the hole
        // gains it, so on layer 3 their sides are 17.5 and 6.5.
        const float depth = 0.25f + 0.5f * float(i - 1);
        ASSERT_EQ(plane.shells[i].polygons.size(), 1u);
        const Polygon2f& outline = *plane.shells[i].polygons[0];
        EXPECT_EQ(outline.vertices.size(), 4u);
        EXPECT_NEAR(Side(outline), 20 - 2 * depth, 1e-5f);
        ASSERT_EQ(outline.holes.size(), 1u);
        const Polygon2f& hole = *outline.holes[0];
        EXPECT_TRUE(hole.hole);
        EXPECT_GT(SignedArea2(hole.vertices), 0) << "holes run counter-clockwise";
        EXPECT_GT(hole.vertices.size(), 8u) << "rounded corners";
        EXPECT_NEAR(Side(hole), 4 + 2 * depth, 1e-5f);
        for (const Vector2f& p : hole.vertices)  // every point at the depth from the hole
            EXPECT_NEAR(DistanceToOutlines(plane, p), depth, 0.003);
    }
    // The infill boundary: the outline ring and the grown hole.
    EXPECT_EQ(plane.offsetPolygons.size(), 2u);
}

// Layers with walls, holes and notches that leave too little room for the
// shells. Each shell layer must keep its depth from the outline everywhere:
// a ring that crossed itself or another, or swallowed a hole, would come
// nearer than that somewhere.
struct Shape {
    const char* name;
    std::vector<std::vector<Vector2f>> rings;
    size_t layersWithRings;  // of the two shell layers of width 0.7 and one shell
};

// The two shell layers lie 0.35 and 1.05 mm deep, and a wall needs twice that to hold a ring. The
// 1 mm bar has room for 0.7 but not for 2.1, hence 1; the 0.6 mm bar has room for neither, hence
// 0. The other shapes lose only their thin walls at the second depth and keep rings in their wider
// parts.
const Shape kShapes[] = {
    {"bar 1 mm wide, thinner than two widths", {{{0, 0}, {0, 20}, {1, 20}, {1, 0}}}, 1},
    {"bar 0.6 mm wide, thinner than one width", {{{0, 0}, {0, 20}, {0.6f, 20}, {0.6f, 0}}}, 0},
    {"hole 1 mm from the outline", {{{0, 0}, {0, 20}, {20, 20}, {20, 0}}, {{1, 1}, {8, 1}, {8, 19}, {1, 19}}}, 2},
    {"notch over a 1 mm floor", {{{0, 0}, {0, 20}, {5, 20}, {5, 1}, {15, 1}, {15, 20}, {20, 20}, {20, 0}}}, 2},
    {"two holes 1 mm apart",
     {{{0, 0}, {0, 20}, {20, 20}, {20, 0}}, {{3, 3}, {9.5f, 3}, {9.5f, 17}, {3, 17}}, {{10.5f, 3}, {17, 3}, {17, 17}, {10.5f, 17}}},
     2},
    {"island in a hole",
     {{{0, 0}, {0, 30}, {30, 30}, {30, 0}}, {{5, 5}, {25, 5}, {25, 25}, {5, 25}}, {{10, 10}, {10, 20}, {20, 20}, {20, 10}}},
     2},
};

TEST(ShrinkNice, ThinWallsHolesAndNotchesKeepEveryRingAtItsDepth)
{
    const float width = 0.7f;
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        CuttingPlane plane;
        for (const auto& ring : shape.rings)
            AddRing(plane, ring);
        plane.Min = {0, 0};
        plane.Max = {30, 30};
        plane.ShrinkNice(width, 1);

        size_t withRings = 0;
        for (size_t s = 1; s < plane.shells.size(); ++s) {
            SCOPED_TRACE(testing::Message() << "layer " << s);
            const double depth = width * (s - 0.5);
            const std::vector<const Polygon2f*> rings = RingsOf(plane.shells[s]);
            withRings += !rings.empty();
            // Pools the edges of all rings of the layer, so the pair check below finds a ring that
            // crosses itself as well as two rings that cross each other.
            std::vector<std::pair<Vector2f, Vector2f>> edges;
            for (const Polygon2f* ring : rings) {
                const std::vector<Vector2f>& v = ring->vertices;
                for (size_t i = 0; i < v.size(); ++i) {
                    const Vector2f& a = v[i];
                    const Vector2f& b = v[(i + 1) % v.size()];
                    EXPECT_TRUE(InMaterial(plane, a));
                    EXPECT_NEAR(DistanceToOutlines(plane, a), depth, 0.003) << a.x << " " << a.y;
                    // a chord of a rounded corner sags towards the corner
                    EXPECT_NEAR(DistanceToOutlines(plane, (a + b) * 0.5f), depth, 0.006);
                    edges.emplace_back(a, b);
                }
            }
            for (size_t i = 0; i < edges.size(); ++i)
                for (size_t j = i + 1; j < edges.size(); ++j) {
                    // Consecutive edges share an end and would count as meeting. Exact comparison
                    // is enough, as both copies of that end come from the same vertex.
                    const bool neighbours = edges[i].second == edges[j].first || edges[j].second == edges[i].first;
                    if (!neighbours) {
                        EXPECT_FALSE(SegmentsMeet(edges[i].first, edges[i].second, edges[j].first, edges[j].second))
                            << "edges " << i << " and " << j << " cross";
                    }
                }
        }
        EXPECT_EQ(withRings, shape.layersWithRings);

        for (int layer = 0; layer < 4; ++layer) {
            std::vector<Vector2f> infill;
            plane.CalcInFill(infill, layer, 0.5f, 45, 90);
            // The second shell layer is the infill boundary, so a shape with rings on fewer than
            // two layers must get no infill: the 1 mm bar has a shell but no hatching.
            EXPECT_EQ(infill.empty(), shape.layersWithRings < 2);
            for (size_t k = 0; k + 1 < infill.size(); k += 2) {
                EXPECT_TRUE(SegmentInMaterial(plane, infill[k], infill[k + 1]));
                // The boundary lies 1.5 widths deep, 1.05 mm, so a piece's middle may not be
                // nearer to the outline; 0.006 allows for the chords of rounded corners.
                EXPECT_GE(DistanceToOutlines(plane, (infill[k] + infill[k + 1]) * 0.5f), width * 1.5 - 0.006);
            }
        }
    }
}

TEST(ShrinkNice, InfillPiecesRunInOrderAlongEachLine)
{
    // A square with a square hole, hatched along x: lines through the hole
    // give two pieces, each from the line's start (the +x side) onwards.
    CuttingPlane plane;
    AddSquare(plane, 0, 0, 20, true);
    AddSquare(plane, 8, 8, 4, false);
    plane.Min = {0, 0};
    plane.Max = {20, 20};
    plane.ShrinkNice(0.5f, 0);  // infill boundary 0.25 mm in
    std::vector<Vector2f> infill;
    plane.CalcInFill(infill, 0, 1, 0, 0);
    ASSERT_FALSE(infill.empty());
    int split = 0;
    for (size_t k = 0; k + 1 < infill.size(); k += 2) {
        const Vector2f& a = infill[k];
        const Vector2f& b = infill[k + 1];
        EXPECT_FLOAT_EQ(a.y, b.y);
        EXPECT_GT(a.x, b.x);
        // Two pieces belong to one line when their y is exactly equal. The k >= 2 test comes first
        // because infill[k - 1] needs a piece before this one.
        if (k >= 2 && infill[k - 1].y == a.y) {
            ++split;
            EXPECT_GT(infill[k - 1].x, a.x) << "pieces of one line in order";
            if (a.y > 8 && a.y < 12) {  // beside the hole's straight sides, not its rounded corners
                // The hole spans x 8 to 12 and grows by 0.25, so the first piece ends at 12.25 and
                // the second starts at 7.75.
                EXPECT_NEAR(infill[k - 1].x, 12.25f, 1e-4f);
                EXPECT_NEAR(a.x, 7.75f, 1e-4f);
            }
        } else {
            EXPECT_NEAR(a.x, 19.75f, 1e-4f);
        }
    }
    EXPECT_EQ(split, 5) << "the lines at y 7.86 to 11.86 cross the grown hole";
}

TEST(ShrinkNice, ClearShrinkHatchesTheNextBoundaryAsBefore)
{
    CuttingPlane plane;
    AddSquare(plane, 0, 0, 20, true);
    plane.Min = {0, 0};
    plane.Max = {20, 20};
    std::vector<Vector2f> fast;
    plane.ShrinkFast(0.35f, 1);
    plane.CalcInFill(fast, 1, 2, 45, 90);

    // The copy still holds the fast boundary, so the first ClearShrink has something to remove.
    // The plane then goes through Nice and back to fast, and anything left behind that affects
    // hatching, such as clipInfill, would show as a difference from the first infill.
    CuttingPlane again = plane;
    again.ClearShrink();
    again.shells.clear();
    again.ShrinkNice(0.7f, 1);
    again.ClearShrink();
    again.shells.clear();
    again.ShrinkFast(0.35f, 1);
    std::vector<Vector2f> refilled;
    again.CalcInFill(refilled, 1, 2, 45, 90);
    EXPECT_EQ(refilled, fast);
}

}  // namespace

namespace {

TEST(ShrinkNice, WidthThatCannotBeOffsetGivesNoShellsAndSaysSo)
{
    // Covers zero, negative, not a number, infinite, and a finite width far beyond the size of the
    // square.
    for (float width : {0.0f, -0.7f, NAN, INFINITY, 1e30f}) {
        SCOPED_TRACE(width);
        CuttingPlane plane;
        AddSquare(plane, 0, 0, 20, true);
        std::string said;
        {
            DiagCapture capture;
            plane.ShrinkNice(width, 1);
            said = capture.Text();
        }
        EXPECT_NE(said.find("no shells"), std::string::npos) << said;
        // One shell would normally give three layers. Here the list holds the outline and a single
        // empty layer, and with no innermost ring there is no infill boundary either.
        ASSERT_EQ(plane.shells.size(), 2u);
        EXPECT_TRUE(plane.shells[1].polygons.empty());
        EXPECT_TRUE(plane.offsetPolygons.empty());
    }
}

}  // namespace

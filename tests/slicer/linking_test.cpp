#include <gtest/gtest.h>

#include <cmath>

#include "cutting_fixtures.h"

namespace {

// A clockwise square of side a: (0,0) -> (0,a) -> (a,a) -> (a,0).
std::vector<Vector2f> Square(float a) { return {{0, 0}, {0, a}, {a, a}, {a, 0}}; }

}  // namespace

TEST(LinkingSegments, CleanSquareLinksSilently)
{
    CuttingPlane plane = PlaneOf(Square(1), {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
    bool ok = false;
    EXPECT_EQ(LinkQuietly(plane, 1.0f, 0.0f, ok), "");
    ASSERT_TRUE(ok);
    ASSERT_EQ(plane.polygons.size(), 1u);
    // Starts at the first segment's end and closes on its start.
    EXPECT_EQ(plane.polygons[0].points, (std::vector<int>{1, 2, 3, 0}));
}

TEST(LinkingSegments, SegmentsInAnyOrderGiveOnePolygonPerOutline)
{
    // Two squares, their segments shuffled together.
    std::vector<Vector2f> pts = Square(1);
    for (const Vector2f& p : Square(1)) pts.push_back(p + Vector2f(5, 0));
    CuttingPlane plane = PlaneOf(pts, {{6, 7}, {2, 3}, {0, 1}, {4, 5}, {3, 0}, {7, 4}, {1, 2}, {5, 6}});
    bool ok = false;
    EXPECT_EQ(LinkQuietly(plane, 1.0f, 0.0f, ok), "");
    ASSERT_TRUE(ok);
    ASSERT_EQ(plane.polygons.size(), 2u);
    EXPECT_EQ(plane.polygons[0].points, (std::vector<int>{7, 4, 5, 6}));
    EXPECT_EQ(plane.polygons[1].points, (std::vector<int>{3, 0, 1, 2}));
}

TEST(LinkingSegments, NoVerticesLinksToNothing)
{
    CuttingPlane plane;
    bool ok = false;
    EXPECT_EQ(LinkQuietly(plane, 1.0f, 0.0f, ok), "");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(plane.polygons.empty());
}

TEST(LinkingSegments, SmallGapIsBridgedInTheRightDirection)
{
    // Each of the four sides missing in turn: the bridge must run the same way
    // as the side it replaces.
    const std::vector<std::pair<int, int>> sides = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    for (size_t missing = 0; missing < sides.size(); ++missing) {
        std::vector<std::pair<int, int>> segs;
        for (size_t k = 0; k < sides.size(); ++k)
            if (k != missing) segs.push_back(sides[k]);
        CuttingPlane plane = PlaneOf(Square(0.5f), segs);
        bool ok = false;
        EXPECT_EQ(LinkQuietly(plane, 1.0f, 0.0f, ok), "") << missing;
        ASSERT_TRUE(ok) << missing;
        ASSERT_EQ(plane.lines.size(), 4u);
        EXPECT_EQ(plane.lines.back(), Segment(sides[missing].first, sides[missing].second)) << missing;
        ASSERT_EQ(plane.polygons.size(), 1u);
        EXPECT_EQ(plane.polygons[0].points.size(), 4u);
    }
}

TEST(LinkingSegments, GapsThatCannotBeBridged)
{
    struct Case {
        const char* what;
        std::vector<Vector2f> points;
        std::vector<std::pair<int, int>> segments;
        std::string message;
    } cases[] = {
        {"1.5 mm gap", Square(1.5f), {{0, 1}, {1, 2}, {2, 3}},
         "oh dear - the nearest connecting point is 1.5mm away - aborting\n"},
        // Vertex 0 starts two segments: three open ends.
        {"three detached points", {{0, 0}, {0, 0.2f}, {0.2f, 0}}, {{0, 1}, {0, 2}},
         "oh dear - an odd number of detached points => an un-pairable impossibility\n"},
        // Vertex 0 takes three arrivals; once it has its bridge, the two ends
        // left over both start a segment and cannot be joined to each other.
        {"two open ends of the same kind", {{0, 0}, {0, 0.1f}, {5, 0}, {0, 5}}, {{1, 0}, {2, 0}, {3, 0}},
         "oh dear - the nearest connecting point is inf" "mm away - aborting\n"},
    };
    for (const Case& c : cases) {
        CuttingPlane plane = PlaneOf(c.points, c.segments);
        bool ok = true;
        EXPECT_EQ(LinkQuietly(plane, 1.0f, 0.0f, ok), c.message) << c.what;
        EXPECT_FALSE(ok) << c.what;
        EXPECT_TRUE(plane.polygons.empty()) << c.what;
    }
}

TEST(LinkingSegments, DuplicatedSegmentsAtACrowdedVertexAreRemoved)
{
    // A square whose corner 0 also carries a spike to vertex 4 and back (the
    // same segment twice, once each way), and a second, identical copy of the
    // spike elsewhere at a vertex used only twice, which must stay.
    CuttingPlane plane = PlaneOf({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {-1, -1}},
                                 {{0, 1}, {0, 4}, {1, 2}, {4, 0}, {2, 3}, {3, 0}});
    plane.CleanupSharedSegments();
    EXPECT_EQ(plane.lines, (std::vector<Segment>{{0, 1}, {1, 2}, {2, 3}, {3, 0}}));

    CuttingPlane quiet = PlaneOf({{0, 0}, {3, 3}}, {{0, 1}, {1, 0}});
    quiet.CleanupSharedSegments();
    EXPECT_EQ(quiet.lines.size(), 2u);

    CuttingPlane linked = PlaneOf({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {-1, -1}},
                                  {{0, 1}, {0, 4}, {1, 2}, {4, 0}, {2, 3}, {3, 0}});
    bool ok = false;
    EXPECT_EQ(LinkQuietly(linked, 1.0f, 0.0f, ok), "");
    ASSERT_TRUE(ok);
    ASSERT_EQ(linked.polygons.size(), 1u);
    EXPECT_EQ(linked.polygons[0].points, (std::vector<int>{1, 2, 3, 0}));
}

TEST(LinkingSegments, TouchingOutlinesWarnAndStillClose)
{
    // Two squares meeting at one corner (vertex 2): two ways out of it.
    CuttingPlane plane = PlaneOf({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {1, 2}, {2, 2}, {2, 1}},
                                 {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {2, 4}, {4, 5}, {5, 6}, {6, 2}});
    bool ok = false;
    std::string text = LinkQuietly(plane, 1.0f, 0.0f, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(text, "Risky co-incident node during shrinking\n");
    ASSERT_EQ(plane.polygons.size(), 2u);
    EXPECT_EQ(plane.polygons[0].points, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(plane.polygons[1].points, (std::vector<int>{4, 5, 6, 2}));
}

TEST(LinkingSegments, RevisitedVertexWithNothingLeftFails)
{
    // Vertex 0 gets two arrivals, vertex 1 two departures: the one bridge
    // from 0 to 1 serves the first loop, the second finds it taken.
    CuttingPlane plane = PlaneOf({{0, 0}, {0.5f, 0}, {0.25f, 1}, {0.25f, -1}},
                                 {{1, 2}, {2, 0}, {1, 3}, {3, 0}});
    bool ok = true;
    EXPECT_EQ(LinkQuietly(plane, 1.0f, 0.0f, ok), "no-where unused to go");
    EXPECT_FALSE(ok);
    ASSERT_EQ(plane.polygons.size(), 1u);  // what was linked before the failure stays
    EXPECT_EQ(plane.polygons[0].points, (std::vector<int>{2, 0, 1}));
}

TEST(LinkingSegments, DeadEndWritesTheTopologyDump)
{
    // Nets: vertex 0 +1, vertex 1 +2 (the same segment twice at a vertex used
    // only twice), vertex 2 -1, vertex 3 -2. The bridges 1->0 and 2->3 leave
    // vertex 3 with three arrivals and no way on.
    CuttingPlane plane = PlaneOf({{0, 0}, {0.1f, 0}, {5, 0}, {5.1f, 0}}, {{0, 2}, {1, 3}, {1, 3}});
    bool ok = true;
    std::string text = LinkQuietly(plane, 2.5f, 0.0f, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(text,
              "\r\npolygon was cut at z 2.5 LinkSegments at vertex 3"
              "\n 4 vertices:\nvtx\tpos x\tpos y\trefs\n"
              "0\t0\t0\t2 pol 0\n"
              "1\t0.1\t0\t3 pol 3 odd, dangling vertex\n\n"
              "2\t5\t0\t2 pol 0\n"
              "3\t5.0999999\t0\t3 pol -3 odd, dangling vertex\n\n"
              "\n 5 lines:\nline\tstart vtx\tend vtx\n"
              "0\t0\t2\n"
              "1\t1\t3\n"
              "2\t1\t3\n"
              "problem line:\n3\t1\t0\n"
              "4\t2\t3\n"
              "\n 4 vertices:\nvtx\tpos x\tpos y\tlinked to\n"
              "0\t0\t0\tneighbour: 0\n"
              "1\t0.1\t0\tUnusual - multiple: \n1 2 3  ( 3 other vertices )\n"
              "2\t5\t0\tneighbour: 4\n"
              "problem vertex:\n3\t5.0999999\t0\tnothing - error !\n\n");
}

// The angle cases below are drawn a tenth of a millimetre small or smaller,
// where every shortcut the angle allows stays within the simplification's
// distance bound: here the angle alone decides.
namespace {
std::vector<Vector2f> Scaled(std::vector<Vector2f> pts, float f)
{
    for (Vector2f& p : pts)
        p = p * f;
    return pts;
}
}  // namespace

TEST(LinkingOptimize, TolerancesRemoveOnlyStraightEnoughPoints)
{
    // A clockwise 0.2 x 0.2 square with a point halfway up the left side, one
    // a little below the bottom side (the outline turns by 11.4 degrees there)
    // and the top right corner cut off (two turns of 45 degrees).
    const std::vector<Vector2f> pts = Scaled({{0, 0}, {0, 1}, {0, 2}, {1.5f, 2}, {2, 1.5f},
                                              {2, 0}, {1, -0.1f}}, 0.1f);
    auto optimized = [&](float tolerance) {
        CuttingPlane plane = PlaneOf(pts, {});
        plane.polygons.push_back(Poly{{0, 1, 2, 3, 4, 5, 6}, false, {}});
        plane.Optimize(tolerance);
        return plane.polygons[0].points;
    };
    const float turn6 = 2 - 2 * std::cos(2 * std::atan(0.1f));  // |d1 - d2|^2 at (0.1, -0.01)
    EXPECT_EQ(optimized(0.0f), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(optimized(1e-6f), (std::vector<int>{0, 2, 3, 4, 5, 6}));        // only the straight one
    EXPECT_EQ(optimized(turn6 * 1.01f), (std::vector<int>{0, 2, 3, 4, 5}));  // and the shallow bend
    EXPECT_EQ(optimized(turn6 * 0.99f), (std::vector<int>{0, 2, 3, 4, 5, 6}));
}

TEST(LinkingOptimize, FirstPointIsLookedAtAgainWithItsFinalNeighbours)
{
    // Point 0 bends by 11.5 degrees between its neighbours, more than the
    // 10 degrees allowed; once the last point (a 7 degree bend) is gone, it
    // bends by only 8 degrees and must go too.
    const float rad = 3.14159265f / 180;
    CuttingPlane plane = PlaneOf(Scaled({{0, 0}, {2 * std::cos(8 * rad), 2 * std::sin(8 * rad)}, {1, -3}, {-1, -3},
                                         {-2, 0}, {-1, std::tan(3.5f * rad)}}, 0.1f), {});
    plane.polygons.push_back(Poly{{0, 1, 2, 3, 4, 5}, false, {}});
    plane.Optimize(2 - 2 * std::cos(10 * rad));
    EXPECT_EQ(plane.polygons[0].points, (std::vector<int>{1, 2, 3, 4}));
}

TEST(LinkingOptimize, NeverBelowThreePointsAndFoldsStay)
{
    CuttingPlane plane = PlaneOf(Scaled({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}}, 0.01f), {});
    plane.polygons.push_back(Poly{{0, 1}, false, {}});           // folds back on itself
    plane.polygons.push_back(Poly{{0, 3, 2, 1}, false, {}});     // square
    plane.polygons.push_back(Poly{{0, 4, 2}, false, {}});        // flat triangle
    plane.Optimize(3.9f);
    EXPECT_EQ(plane.polygons[0].points, (std::vector<int>{0, 1}));
    EXPECT_EQ(plane.polygons[1].points.size(), 3u);
    EXPECT_EQ(plane.polygons[2].points.size(), 3u);
    plane.Optimize(100.0f);
    EXPECT_EQ(plane.polygons[1].points.size(), 3u);
}

TEST(LinkingHoles, RightmostPointDecidesTheHoleFlag)
{
    // Rectangles with an extra point in the middle of the right side, where
    // the outline runs straight: the topmost of the rightmost points decides.
    const std::vector<Vector2f> pts = {{0, 0}, {0, 2}, {3, 2}, {3, 1}, {3, 0}};
    CuttingPlane plane = PlaneOf(pts, {});
    struct Case {
        std::vector<int> points;
        bool hole;
    } cases[] = {
        {{0, 1, 2, 3, 4}, false},  // clockwise
        {{4, 3, 2, 1, 0}, true},   // counter-clockwise
        {{3, 4, 0, 1, 2}, false},  // clockwise, starting at the middle right point
        {{3, 2, 1, 0, 4}, true},
    };
    for (const Case& c : cases) {
        Poly poly{c.points, !c.hole, {}};
        plane.CalcHoleAndCenter(poly);
        EXPECT_EQ(poly.hole, c.hole);
        EXPECT_FLOAT_EQ(poly.center.x, 1.8f);
        EXPECT_FLOAT_EQ(poly.center.y, 1.0f);
    }
}

TEST(LinkingHoles, HighestOfTheRightmostPointsDecidesInACrossedRing)
{
    // A ring that crosses itself: its upper loop runs counter-clockwise, its
    // lower loop clockwise, and each loop has one of the two rightmost points.
    CuttingPlane plane = PlaneOf({{3, 2}, {0, 2}, {3, 0}, {0, 0}}, {});
    for (const std::vector<int>& ring : {std::vector<int>{0, 1, 2, 3}, std::vector<int>{2, 3, 0, 1}}) {
        Poly poly{ring, false, {}};
        plane.CalcHoleAndCenter(poly);
        EXPECT_TRUE(poly.hole) << ring[0];
        EXPECT_EQ(poly.center, Vector2f(1.5f, 1.0f));
    }
}

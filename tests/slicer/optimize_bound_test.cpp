#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "cutting_fixtures.h"
#include "layer_material.h"

// Simplifying an outline may drop points only where the shortcut stays close
// to every point it replaces: 0.025 mm, what peer slicers allow themselves.

namespace {

const double kBound = 0.025;
const double kPi = 3.14159265358979323846;

// The distance of every original point from the simplified ring, worst first.
double WorstDeviation(const std::vector<Vector2f>& original, const CuttingPlane& plane)
{
    const std::vector<int>& kept = plane.polygons[0].points;
    double worst = 0;
    for (const Vector2f& p : original) {
        double best = 1e300;
        for (size_t i = 0; i < kept.size(); ++i)
            best = std::min(best, SegmentDistance(p, plane.vertices[kept[i]],
                                                  plane.vertices[kept[(i + 1) % kept.size()]]));
        worst = std::max(worst, best);
    }
    return worst;
}

CuttingPlane RingPlane(const std::vector<Vector2f>& ring)
{
    CuttingPlane plane = PlaneOf(ring, {});
    Poly poly;
    for (size_t i = 0; i < ring.size(); ++i)
        poly.points.push_back(int(i));
    plane.polygons.push_back(poly);
    return plane;
}

// Clockwise, as the cutter makes outlines.
std::vector<Vector2f> Circle(double r, int n)
{
    std::vector<Vector2f> ring;
    for (int i = 0; i < n; ++i)
        ring.emplace_back(float(30 + r * std::cos(-2 * kPi * i / n)), float(30 + r * std::sin(-2 * kPi * i / n)));
    return ring;
}

// The sample plate's shape: 50 x 30 with corners rounded to radius r, each
// quarter in n steps, clockwise.
std::vector<Vector2f> RoundedRectangle(double w, double h, double r, int n)
{
    std::vector<Vector2f> ring;
    const double cx[4] = {r, r, w - r, w - r}, cy[4] = {r, h - r, h - r, r};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= n; ++i) {
            const double a = kPi + c * (-kPi / 2) - (kPi / 2) * i / n;
            ring.emplace_back(float(cx[c] + r * std::cos(a)), float(cy[c] + r * std::sin(a)));
        }
    return ring;
}

TEST(OptimizeBound, SmoothOutlinesStayWithinTheBound)
{
    const struct {
        const char* name;
        std::vector<Vector2f> ring;
    } cases[] = {
        {"circle of 256 points, radius 10", Circle(10, 256)},
        {"circle of 512 points, radius 40", Circle(40, 512)},
        {"50 x 30, corners of radius 5", RoundedRectangle(50, 30, 5, 64)},
        {"50 x 30, corners of radius 1", RoundedRectangle(50, 30, 1, 32)},
    };
    for (float tolerance : {0.05f, 0.5f, 4.0f})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", tolerance " << tolerance);
            CuttingPlane plane = RingPlane(c.ring);
            plane.Optimize(tolerance);
            const size_t kept = plane.polygons[0].points.size();
            EXPECT_LT(kept, c.ring.size() / 2) << "nothing worth the name was simplified";
            EXPECT_LE(WorstDeviation(c.ring, plane), kBound + 1e-6);
        }
}

TEST(OptimizeBound, LongEdgesKeepAPointTheAngleAloneWouldDrop)
{
    // A 50 x 30 rectangle whose bottom edge bends by 2.3 degrees in its
    // middle, 0.5 mm below the straight line: |d1 - d2|^2 = 0.0016, far below
    // the default tolerance, but the shortcut would miss the point by 0.5 mm.
    // The same bend on the top edge, a hundredth as deep, may go.
    const std::vector<Vector2f> ring = {{0, 0}, {0, 30}, {25, 30.005f}, {50, 30}, {50, 0}, {25, -0.5f}};
    CuttingPlane plane = RingPlane(ring);
    plane.Optimize(0.05f);
    EXPECT_EQ(plane.polygons[0].points, (std::vector<int>{0, 1, 3, 4, 5}));
}

TEST(OptimizeBound, NoToleranceRemovesNothing)
{
    CuttingPlane plane = RingPlane(Circle(10, 256));
    plane.Optimize(0);
    EXPECT_EQ(plane.polygons[0].points.size(), 256u);
}

}  // namespace

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "cutting_fixtures.h"
#include "geometry/StlModel.h"
#include "slicer/CalcCuttingPlane.h"
#include "slicer/CuttingPlane.h"

namespace {

Matrix4f RotationAboutZ(float angle, const Vector3f& shift)
{
    float c = std::cos(angle), s = std::sin(angle);
    return Matrix4f(c, -s, 0, shift.x,
                    s, c, 0, shift.y,
                    0, 0, 1, shift.z,
                    0, 0, 0, 1);
}

// Every vertex starts exactly one segment and ends exactly one, and following
// the segments from vertex 0 visits all of them before coming back.
void ExpectOneClosedLoop(const CuttingPlane& plane)
{
    std::vector<int> next(plane.vertices.size(), -1), arrivals(plane.vertices.size(), 0);
    for (const Segment& s : plane.lines) {
        ASSERT_EQ(next[s.start], -1) << "vertex " << s.start << " starts two segments";
        next[s.start] = s.end;
        ++arrivals[s.end];
    }
    for (int a : arrivals) ASSERT_EQ(a, 1);
    int v = 0;
    for (size_t step = 0; step < plane.vertices.size(); ++step) v = next[v];
    EXPECT_EQ(v, 0);
}

double LoopArea2(const CuttingPlane& plane)
{
    double sum = 0;
    for (const Segment& s : plane.lines) {
        const Vector2f& a = plane.vertices[s.start];
        const Vector2f& b = plane.vertices[s.end];
        sum += double(a.x) * b.y - double(b.x) * a.y;
    }
    return sum;
}

}  // namespace

TEST(CuttingPlaneCut, UnitCubeAtMidHeightIsAClockwiseSquare)
{
    // Each side of the cube is two facets whose diagonal crosses mid-height,
    // so the cut has the four corners plus a point halfway along each side.
    StlModel cube = BoxModel(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    CuttingPlane plane;
    CalcCuttingPlane(cube, 0.5f, plane, Matrix4f::IDENTITY);

    EXPECT_EQ(plane.Z, 0.5f);
    EXPECT_EQ(plane.Min, Vector2f(0, 0));
    EXPECT_EQ(plane.Max, Vector2f(1, 1));
    ASSERT_EQ(plane.vertices.size(), 8u);
    ASSERT_EQ(plane.lines.size(), 8u);
    ExpectOneClosedLoop(plane);
    EXPECT_NEAR(LoopArea2(plane), -2.0, 1e-6);  // twice the area, negative: clockwise

    // Linked and thinned, it is the square of the four corners, clockwise.
    ASSERT_TRUE(plane.LinkSegments(0.5f, 0.01f));
    ASSERT_EQ(plane.polygons.size(), 1u);
    const std::vector<int>& ring = plane.polygons[0].points;
    ASSERT_EQ(ring.size(), 4u);
    std::set<std::pair<float, float>> corners;
    for (int v : ring) corners.insert({plane.vertices[v].x, plane.vertices[v].y});
    EXPECT_EQ(corners, (std::set<std::pair<float, float>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    EXPECT_NEAR(SignedArea2(plane, plane.polygons[0]), -2.0, 1e-6);
}

TEST(CuttingPlaneCut, TurnedModelStillGivesClockwiseOutlines)
{
    // A box turned a quarter, an eighth and a half turn about the vertical:
    // the facet normals are turned with it, so the outline keeps its direction.
    StlModel box = BoxModel(Vector3f(0, 0, 0), Vector3f(2, 1, 1));
    for (float angle : {1.5707964f, 0.7853982f, 3.1415927f}) {
        CuttingPlane plane;
        CalcCuttingPlane(box, 10.5f, plane, RotationAboutZ(angle, Vector3f(50, 60, 10)));
        ASSERT_EQ(plane.lines.size(), 8u) << angle;
        ExpectOneClosedLoop(plane);
        EXPECT_NEAR(LoopArea2(plane), -4.0, 1e-3) << angle;
    }
}

TEST(CuttingPlaneCut, SingleFacetCases)
{
    // A vertical facet facing +x: its segment must run with +x on the left, that is towards -y.
    struct Case {
        const char* what;
        Vector3f a, b, c;
        size_t vertices, lines;
    } cases[] = {
        {"entirely above", {0, 0, 2}, {0, 1, 2}, {0, 0, 3}, 0, 0},
        {"entirely below", {0, 0, 0}, {0, 1, 0}, {0, 0, 0.5f}, 0, 0},
        {"one corner at z, two above", {0, 0, 1}, {0, 1, 2}, {0, 0, 2}, 0, 0},
        {"one corner at z, two below", {0, 0.5f, 1}, {0, 1, 0}, {0, 0, 0}, 1, 0},
        {"two corners at z, one below", {0, 0, 1}, {0, 1, 1}, {0, 0.5f, 0}, 2, 1},
        {"two corners at z, one above", {0, 0, 1}, {0, 1, 1}, {0, 0.5f, 2}, 0, 0},
        {"crossing", {0, 0, 0}, {0, 1, 0}, {0, 0.5f, 2}, 2, 1},
    };
    for (const Case& c : cases) {
        for (bool flipped : {false, true}) {
            // The same facet wound the other way round keeps its +x normal.
            StlModel m;
            m.triangles.push_back(Triangle(Vector3f(1, 0, 0), c.a, flipped ? c.c : c.b,
                                           flipped ? c.b : c.c));
            FitBox(m);
            CuttingPlane plane;
            CalcCuttingPlane(m, 1.0f, plane, Matrix4f::IDENTITY);
            EXPECT_EQ(plane.vertices.size(), c.vertices) << c.what;
            ASSERT_EQ(plane.lines.size(), c.lines) << c.what;
            if (c.lines == 1) {
                Vector2f d = plane.vertices[plane.lines[0].end] - plane.vertices[plane.lines[0].start];
                EXPECT_LT(d.y, 0) << c.what << (flipped ? " (flipped)" : "");
            }
        }
    }
}

TEST(CuttingPlaneCut, SharedEdgeMeetsInOneVertexAcrossACellBorder)
{
    // Two facets of one wall share the edge near x = 0.01. The file gives
    // that edge's corners a fraction of a micrometre apart in the two facets,
    // so the two cut points fall on either side of the 0.01 mm cell border.
    const Vector3f top(0.0099995f, 0.025f, 2), bottom(0.0099993f, 0.025f, 0);
    const Vector3f top2(0.0100005f, 0.025f, 2), bottom2(0.0100003f, 0.025f, 0);
    StlModel m;
    m.triangles.push_back(FacetOf(Vector3f(-1, 1, 0), bottom, top));
    m.triangles.push_back(FacetOf(bottom2, Vector3f(1, -1, 0), top2));
    FitBox(m);

    CuttingPlane plane;
    CalcCuttingPlane(m, 1.0f, plane, Matrix4f::IDENTITY);
    ASSERT_EQ(plane.lines.size(), 2u);
    EXPECT_EQ(plane.vertices.size(), 3u);
    // The second facet's segment arrives where the first one's leaves.
    EXPECT_EQ(plane.lines[1].end, plane.lines[0].start);

    // The raw cut points really do lie in different cells.
    Vector3f p1 = bottom + (top - bottom) * 0.5f, p2 = bottom2 + (top2 - bottom2) * 0.5f;
    EXPECT_NE(PointLookup::Key(p1.x, p1.y), PointLookup::Key(p2.x, p2.y));
}

TEST(CuttingPlaneCut, EdgeCutFromBothDirectionsGivesOneVertex)
{
    // Neighbouring facets walk their common edge in opposite directions, so
    // their cut points round differently; sweeping many heights and edges,
    // every pair must still meet in one vertex.
    int roundedApart = 0;
    for (int k = 1; k < 400; ++k) {
        Vector3f a(0.37f * k - 50.0f, 0.123f * k + 0.0099f, 0.1f), b(a.x + 3.3f, a.y - 1.7f, 7.9f);
        Vector3f outward(0.3f, 1.0f, 0);
        StlModel m;
        m.triangles.push_back(FacetOf(a, b, a - outward + Vector3f(0, 0, 4)));
        m.triangles.push_back(FacetOf(b, a, b + outward + Vector3f(0, 0, 4)));
        FitBox(m);
        float z = 0.1f + 0.0191f * k;
        CuttingPlane plane;
        CalcCuttingPlane(m, z, plane, Matrix4f::IDENTITY);
        float t1 = (z - a.z) / (b.z - a.z), t2 = (z - b.z) / (a.z - b.z);
        Vector3f p = a + (b - a) * t1, q = b + (a - b) * t2;
        if (p.x != q.x || p.y != q.y) ++roundedApart;
        EXPECT_EQ(plane.vertices.size(), 3u) << k;
        int onEdge = plane.AddVertex(Vector2f(p.x, p.y));
        EXPECT_EQ(plane.AddVertex(Vector2f(q.x, q.y)), onEdge) << k;
        EXPECT_EQ(plane.vertices.size(), 3u) << k;  // both were already known
    }
    EXPECT_GT(roundedApart, 0);
}

TEST(CuttingPlaneCut, EmptyModelSetsHeightAndBoxOnly)
{
    StlModel empty;
    CuttingPlane plane = PlaneOf({{1, 1}, {2, 2}}, {{0, 1}});
    plane.polygons.push_back(Poly{{0, 1}, false, {}});
    plane.offsetVertices.push_back(Vector2f(1, 1));
    plane.offsetPolygons.push_back(Poly{{0}, false, {}});
    plane.shells.emplace_back();

    Matrix4f shift = RotationAboutZ(0, Vector3f(10, 20, 0));
    CalcCuttingPlane(empty, 3.0f, plane, shift);
    EXPECT_EQ(plane.Z, 3.0f);
    EXPECT_EQ(plane.Min, Vector2f(10, 20));
    EXPECT_EQ(plane.Max, Vector2f(210, 220));
    EXPECT_TRUE(plane.lines.empty());
    EXPECT_TRUE(plane.vertices.empty());
    EXPECT_TRUE(plane.polygons.empty());
    EXPECT_TRUE(plane.offsetPolygons.empty());
    EXPECT_TRUE(plane.offsetVertices.empty());
    EXPECT_EQ(plane.pointLookup.Find(Vector2f(1, 1)), -1);
    EXPECT_EQ(plane.shells.size(), 1u);  // shells belong to the shrinking and stay
}

TEST(CuttingPlaneCut, ClearShrinkKeepsTheOutline)
{
    CuttingPlane plane = PlaneOf({{1, 1}, {2, 2}}, {{0, 1}});
    plane.offsetVertices.push_back(Vector2f(1, 1));
    plane.offsetPolygons.push_back(Poly{{0}, false, {}});
    plane.ClearShrink();
    EXPECT_TRUE(plane.offsetPolygons.empty());
    EXPECT_TRUE(plane.offsetVertices.empty());
    EXPECT_EQ(plane.lines.size(), 1u);
    EXPECT_EQ(plane.pointLookup.Find(Vector2f(2, 2)), 1);
}

#pragma once
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/Diagnostics.h"
#include "geometry/StlModel.h"
#include "slicer/CuttingPlane.h"

// Small meshes and planes made by the tests themselves.

// Facet with its normal from the winding (counter-clockwise seen from outside).
inline Triangle FacetOf(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    Vector3f n = (b - a).cross(c - a);
    n.normalize();
    return Triangle(n, a, b, c);
}

inline void FitBox(StlModel& m)
{
    m.Min = Vector3f(1e8f, 1e8f, 1e8f);
    m.Max = Vector3f(-1e8f, -1e8f, -1e8f);
    for (const Triangle& t : m.triangles)
        for (const Vector3f* v : {&t.V1, &t.V2, &t.V3})
            for (int k = 0; k < 3; ++k) {
                m.Min[k] = std::min(m.Min[k], (*v)[k]);
                m.Max[k] = std::max(m.Max[k], (*v)[k]);
            }
    m.Center = (m.Min + m.Max) * 0.5f;
}

// Axis-aligned box from lo to hi, twelve outward-facing facets.
inline StlModel BoxModel(const Vector3f& lo, const Vector3f& hi)
{
    auto P = [&](int x, int y, int z) {
        return Vector3f(x ? hi.x : lo.x, y ? hi.y : lo.y, z ? hi.z : lo.z);
    };
    StlModel m;
    auto quad = [&](Vector3f a, Vector3f b, Vector3f c, Vector3f d) {
        m.triangles.push_back(FacetOf(a, b, c));
        m.triangles.push_back(FacetOf(a, c, d));
    };
    quad(P(0, 0, 0), P(0, 1, 0), P(1, 1, 0), P(1, 0, 0));  // bottom, -z
    quad(P(0, 0, 1), P(1, 0, 1), P(1, 1, 1), P(0, 1, 1));  // top, +z
    quad(P(0, 0, 0), P(1, 0, 0), P(1, 0, 1), P(0, 0, 1));  // front, -y
    quad(P(0, 1, 0), P(0, 1, 1), P(1, 1, 1), P(1, 1, 0));  // back, +y
    quad(P(0, 0, 0), P(0, 0, 1), P(0, 1, 1), P(0, 1, 0));  // left, -x
    quad(P(1, 0, 0), P(1, 1, 0), P(1, 1, 1), P(1, 0, 1));  // right, +x
    FitBox(m);
    return m;
}

// A plane holding the given points (in order, as vertices) and segments.
inline CuttingPlane PlaneOf(const std::vector<Vector2f>& points,
                            const std::vector<std::pair<int, int>>& segments)
{
    CuttingPlane plane;
    for (const Vector2f& p : points) plane.AddVertex(p);
    for (auto [s, e] : segments) plane.lines.push_back(Segment(s, e));
    return plane;
}

// Twice the signed area of a polygon of plane: negative when clockwise.
inline double SignedArea2(const CuttingPlane& plane, const Poly& poly)
{
    double sum = 0;
    size_t n = poly.points.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector2f& a = plane.vertices[poly.points[i]];
        const Vector2f& b = plane.vertices[poly.points[(i + 1) % n]];
        sum += double(a.x) * b.y - double(b.x) * a.y;
    }
    return sum;
}

// Links plane and returns what it wrote to the diagnostics.
inline std::string LinkQuietly(CuttingPlane& plane, float z, float optimization, bool& ok)
{
    DiagCapture capture;
    ok = plane.LinkSegments(z, optimization);
    return capture.Text();
}

#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/Diagnostics.h"
#include "geometry/StlModel.h"
#include "slicer/CuttingPlane.h"
#include "slicer/TriangleHeightIndex.h"

// Inside an odd number of the layer's outline and hole rings: the material.
// Counted here on its own, apart from the slicer's code, for the tests that
// check shells and infill against it.
inline bool InMaterial(const CuttingPlane& plane, const Vector2f& p)
{
    bool inside = false;
    for (const Poly& poly : plane.polygons) {
        size_t n = poly.points.size();
        for (size_t i = 0; i < n; ++i) {
            const Vector2f& a = plane.vertices[poly.points[i]];
            const Vector2f& b = plane.vertices[poly.points[(i + 1) % n]];
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
                inside = !inside;
        }
    }
    return inside;
}

// Whether segments a-b and c-d cross or touch (exact orientation signs in
// double, so the test does not share the slicer's float predicates).
inline bool SegmentsMeet(const Vector2f& a, const Vector2f& b, const Vector2f& c, const Vector2f& d)
{
    auto side = [](const Vector2f& p, const Vector2f& q, const Vector2f& r) {
        double v = (double(q.x) - p.x) * (double(r.y) - p.y) - (double(q.y) - p.y) * (double(r.x) - p.x);
        return (v > 0) - (v < 0);
    };
    auto within = [](float p, float q, float r) { return std::min(p, q) <= r && r <= std::max(p, q); };
    const int s1 = side(a, b, c), s2 = side(a, b, d), s3 = side(c, d, a), s4 = side(c, d, b);
    if (s1 * s2 < 0 && s3 * s4 < 0)
        return true;
    auto onSegment = [&](const Vector2f& p, const Vector2f& q, const Vector2f& r) {
        return within(p.x, q.x, r.x) && within(p.y, q.y, r.y);
    };
    return (s1 == 0 && onSegment(a, b, c)) || (s2 == 0 && onSegment(a, b, d)) ||
           (s3 == 0 && onSegment(c, d, a)) || (s4 == 0 && onSegment(c, d, b));
}

// The whole segment a-b in the material: both ends inside, and no edge of
// the layer's rings crossed or touched on the way.
inline bool SegmentInMaterial(const CuttingPlane& plane, const Vector2f& a, const Vector2f& b)
{
    if (!InMaterial(plane, a) || !InMaterial(plane, b))
        return false;
    for (const Poly& poly : plane.polygons) {
        size_t n = poly.points.size();
        for (size_t i = 0; i < n; ++i)
            if (SegmentsMeet(a, b, plane.vertices[poly.points[i]], plane.vertices[poly.points[(i + 1) % n]]))
                return false;
    }
    return true;
}

// Distance from p to the segment a-b, in double.
inline double SegmentDistance(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, len2 = dx * dx + dy * dy;
    double s = len2 > 0 ? ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / len2 : 0;
    s = std::clamp(s, 0.0, 1.0);
    return std::hypot(a.x + s * dx - p.x, a.y + s * dy - p.y);
}

// Distance from p to the nearest outline or hole edge of the plane.
inline double DistanceToOutlines(const CuttingPlane& plane, const Vector2f& p)
{
    double best = 1e300;
    for (const Poly& poly : plane.polygons)
        for (size_t i = 0; i < poly.points.size(); ++i)
            best = std::min(best, SegmentDistance(p, plane.vertices[poly.points[i]],
                                                  plane.vertices[poly.points[(i + 1) % poly.points.size()]]));
    return best;
}

// Every ring of a shell layer, its trees flattened.
inline std::vector<const PolyLib::Polygon2f*> RingsOf(const PolyLib::PolygonLayer& layer)
{
    std::vector<const PolyLib::Polygon2f*> rings;
    for (const auto& tree : layer.polygons)
        rings.push_back(tree.get());
    for (size_t i = 0; i < rings.size(); ++i) {
        for (const auto& h : rings[i]->holes)
            rings.push_back(h.get());
        for (const auto& c : rings[i]->islands)
            rings.push_back(c.get());
    }
    return rings;
}

// The rings the emission prints: the fast ring of each outline, or the shell
// layers between the outline and the infill boundary.
inline std::vector<std::vector<Vector2f>> PrintedRings(const CuttingPlane& plane)
{
    std::vector<std::vector<Vector2f>> rings;
    if (plane.shells.empty()) {
        for (const Poly& poly : plane.offsetPolygons) {
            rings.emplace_back();
            for (int i : poly.points)
                rings.back().push_back(plane.offsetVertices[i]);
        }
        return rings;
    }
    for (size_t s = 1; s + 1 < plane.shells.size(); ++s)
        for (const PolyLib::Polygon2f* ring : RingsOf(plane.shells[s]))
            rings.push_back(ring->vertices);
    return rings;
}

// Every layer of the model at 0.4 mm, cut through a height index and linked
// with the given simplification (the default setting unless told);
// layers that do not link are skipped. visit gets the plane and the layer's
// number (counting skipped layers too, as the pipeline counts them).
template <typename Visit>
void ForEachLinkedLayer(const StlModel& model, Visit visit, float optimization = 0.05f)
{
    TriangleHeightIndex index(model, Matrix4f::IDENTITY);
    std::vector<uint32_t> scratch;
    int layer = 0;
    for (float z = model.Min.z + 0.2f; z < model.Max.z; z += 0.4f, ++layer) {
        CuttingPlane plane;
        index.Cut(z, plane, scratch);
        bool linked;
        {
            DiagCapture quiet;  // linking remarks are not what these tests are about
            linked = plane.LinkSegments(z, optimization);
        }
        if (linked)
            visit(plane, layer);
    }
}

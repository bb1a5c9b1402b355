#pragma once
#include <algorithm>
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

// Every layer of the model at 0.4 mm, cut through a height index and linked;
// layers that do not link are skipped. visit gets the plane and the layer's
// number (counting skipped layers too, as the pipeline counts them).
template <typename Visit>
void ForEachLinkedLayer(const StlModel& model, Visit visit)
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
            linked = plane.LinkSegments(z, 0.05f);
        }
        if (linked)
            visit(plane, layer);
    }
}

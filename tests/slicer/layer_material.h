#pragma once
#include "slicer/CuttingPlane.h"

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

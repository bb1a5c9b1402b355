#include "slicer/PolyLib.h"

namespace PolyLib {

// Counts the ring's crossings of the ray from p towards +x: odd means inside.
// (Deciding by the corner nearest to p alone goes wrong whenever the nearest
// part of the ring is the middle of a long edge rather than a corner.) The
// answer is the area the ring encloses, whichever way it runs: the material
// of an outline, the empty area of a hole.
bool PointInside(const Polygon2f& polygon, const Vector2f& p)
{
    const std::vector<Vector2f>& v = polygon.vertices;
    size_t n = v.size();
    if (n < 3)
        return false;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vector2f& a = v[j];
        const Vector2f& b = v[i];
        if (CrossesRayRight(a, b, p))
            inside = !inside;
    }
    return inside;
}

}  // namespace PolyLib

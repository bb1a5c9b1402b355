#include <cmath>

#include "slicer/PolyLib.h"

namespace PolyLib {

static float Direction(const Vector2f& d)
{
    return static_cast<float>(std::atan2(static_cast<double>(d.y), static_cast<double>(d.x)));
}

// The ring's interior near its corner c lies in the clockwise sector from the
// edge to the previous corner round to the edge to the next corner; p is
// inside when its direction from c falls in that sector.
bool PointInside(const Polygon2f& polygon, const Vector2f& p)
{
    const std::vector<Vector2f>& v = polygon.vertices;
    size_t n = v.size();
    if (n < 3)
        return false;

    size_t nearest = 0;
    float best = (v[0] - p).lengthSquared();
    for (size_t i = 1; i < n; ++i) {
        float d = (v[i] - p).lengthSquared();
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    const Vector2f& c = v[nearest];
    const Vector2f& prev = v[(nearest + n - 1) % n];
    const Vector2f& next = v[(nearest + 1) % n];

    float a1 = Direction(prev - c);
    float a2 = Direction(next - c);
    float a3 = Direction(p - c);
    bool s = a1 <= a3 ? (a2 < a1 || a2 > a3) : (a2 <= a1 && a2 > a3);
    return polygon.hole ? !s : s;
}

}  // namespace PolyLib

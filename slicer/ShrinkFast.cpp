#include <cmath>

#include "slicer/CuttingPlane.h"

namespace {

const float kPi = 3.14159265358979323846f;

// A corner that nearly doubles back would put its point d / cos(theta / 2)
// away: thousands of millimetres for a sliver in a mesh, a move far off the
// bed and an extrusion to match. The point stays on the bisector but no
// farther than this many depths from its corner; only corners sharper than
// about 11.5 degrees are affected.
const float kMaxCornerReach = 10.0f;

// The point depth d to the right of the path at corner cur, on the corner's
// bisector, at distance d / cos(theta / 2) for a turn of theta.
Vector2f ShrunkCorner(const Vector2f& prev, const Vector2f& cur, const Vector2f& next, float d)
{
    Vector2f d1 = (cur - prev).getNormalized();
    Vector2f d2 = (next - cur).getNormalized();
    Vector2f b = (d2 - d1).getNormalized();
    float turn = PolyLib::Perp(d1, d2);
    // Straight on, or doubling back exactly: no bisector to follow, and the
    // formulas below would leave the point on the outline or divide by zero.
    // The point goes straight to the right of the incoming edge instead.
    bool straight = b.x == 0 && b.y == 0;
    bool reverses = turn == 0 && d1.dot(d2) < 0;
    if (straight || reverses)
        return cur + d1.perpRight() * d;
    float I = PolyLib::Angle(d1, d2);
    const float limit = kMaxCornerReach * std::fabs(d);
    auto reach = [&](float r) { return std::isfinite(r) && std::fabs(r) <= limit ? r : std::copysign(limit, r); };
    if (turn < 0)  // right turn: a convex corner of a clockwise outline
        return cur + b * reach(d / std::cos((kPi - I) / 2));
    return cur - b * reach(d / std::sin(I / 2));
}

}  // namespace

void CuttingPlane::ShrinkFast(float distance, int shellCount)
{
    float d = shellCount * distance;
    for (const Poly& polygon : polygons) {
        Poly shrunk;
        const std::vector<int>& pts = polygon.points;
        size_t n = pts.size();
        for (size_t k = 0; k < n; ++k) {
            const Vector2f& prev = vertices[pts[(k + n - 1) % n]];
            const Vector2f& cur = vertices[pts[k]];
            const Vector2f& next = vertices[pts[(k + 1) % n]];
            Vector2f p = ShrunkCorner(prev, cur, next, d);
            shrunk.points.push_back(static_cast<int>(offsetVertices.size()));
            offsetVertices.push_back(p);
        }
        offsetPolygons.push_back(std::move(shrunk));
    }
}

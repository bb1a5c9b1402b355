#include <cmath>

#include "slicer/CuttingPlane.h"
#include "geometry/Angles.h"

namespace {


// A corner that nearly doubles back would put its point d / cos(theta / 2)
// away: thousands of millimetres for a sliver in a mesh, a move far off the
// bed and an extrusion to match. The point stays on the bisector but no
// farther than this many depths from its corner; only corners sharper than
// about 11.5 degrees are affected.
const float kMaxCornerReach = 10.0f;

// Edges shorter than this join points the cutter already counts as one
// vertex; their direction is rounding noise.
const float kSamePointDistance = 0.001f;

// Below this turn (in radians) the corner's bisector is taken from the sum of
// the two edges' right-hand normals. The difference d2 - d1 of the unit
// directions, which the formula for sharper corners normalises, shrinks with
// the turn while its rounding error does not: at 1e-5 rad it points anywhere
// within a few degrees, at 1e-7 rad anywhere at all, and a ring along a finely
// cut outline becomes a saw-tooth. At 0.1 rad that error is below 1e-6 of the
// depth, so sharper corners keep the formula they always had.
const float kSmallTurn = 0.1f;
const float kSmallTurnCos = std::cos(kSmallTurn);

// The point depth d to the right of the path at corner cur, on the corner's
// bisector, at distance d / cos(theta / 2) for a turn of theta.
Vector2f ShrunkCorner(const Vector2f& prev, const Vector2f& cur, const Vector2f& next, float d)
{
    Vector2f d1 = (cur - prev).getNormalized();
    Vector2f d2 = (next - cur).getNormalized();
    const float turn = PolyLib::Perp(d1, d2);
    if (d1.dot(d2) > kSmallTurnCos) {
        // n1 + n2 has length 2 cos(theta / 2) and cannot cancel here; the
        // point lies d / cos(theta / 2) along it.
        const Vector2f sum = d1.perpRight() + d2.perpRight();
        return cur + sum * (2 * d / sum.lengthSquared());
    }
    Vector2f b = (d2 - d1).getNormalized();
    // Doubling back exactly: no bisector to follow, and the formulas below
    // would divide by zero. The point goes straight to the right of the
    // incoming edge instead.
    if (turn == 0 || (b.x == 0 && b.y == 0))
        return cur + d1.perpRight() * d;
    float I = PolyLib::Angle(d1, d2);
    const float limit = kMaxCornerReach * std::fabs(d);
    auto reach = [&](float r) { return std::isfinite(r) && std::fabs(r) <= limit ? r : std::copysign(limit, r); };
    if (turn < 0)  // right turn: a convex corner of a clockwise outline
        return cur + b * reach(d / std::cos((kPiF - I) / 2));
    return cur - b * reach(d / std::sin(I / 2));
}

// The nearest point of the ring before (step n - 1) or after (step 1)
// position k that is not within the same-point distance of it; the direct
// neighbour when every point is.
const Vector2f& DistinctNeighbour(const std::vector<Vector2f>& vertices, const std::vector<int>& pts, size_t k,
                                  size_t step)
{
    const size_t n = pts.size();
    const Vector2f& cur = vertices[pts[k]];
    const float minSquared = kSamePointDistance * kSamePointDistance;
    for (size_t i = (k + step) % n; i != k; i = (i + step) % n)
        if ((vertices[pts[i]] - cur).lengthSquared() >= minSquared)
            return vertices[pts[i]];
    return vertices[pts[(k + step) % n]];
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
            const Vector2f& prev = DistinctNeighbour(vertices, pts, k, n - 1);
            const Vector2f& cur = vertices[pts[k]];
            const Vector2f& next = DistinctNeighbour(vertices, pts, k, 1);
            Vector2f p = ShrunkCorner(prev, cur, next, d);
            shrunk.points.push_back(static_cast<int>(offsetVertices.size()));
            offsetVertices.push_back(p);
        }
        offsetPolygons.push_back(std::move(shrunk));
    }
}

#include <cstddef>
#include <vector>

#include "slicer/CuttingPlane.h"

namespace {

// How far a simplified outline may stray from the cut it stands for. The
// angle test alone lets survivors drift: each removal is judged against
// neighbours that are themselves survivors of earlier removals, and on a
// smooth outline the chords creep off by millimetres. Peer slicers hold their
// simplification to 0.0125 - 0.025 mm.
constexpr float kOptimizeMaxDeviation = 0.025f;

// Whether every original point from position from + 1 up to to - 1 (going
// round the ring of n) lies within the deviation bound of the chord a-b.
bool ChordCovers(const std::vector<Vector2f>& vertices, const std::vector<int>& original, size_t from, size_t to,
                 const Vector2f& a, const Vector2f& b)
{
    const size_t n = original.size();
    const float bound = kOptimizeMaxDeviation * kOptimizeMaxDeviation;
    for (size_t k = (from + 1) % n; k != to; k = (k + 1) % n)
        if (PolyLib::DistanceSquared(vertices[original[k]], a, b) > bound)
            return false;
    return true;
}

}  // namespace

// Drops points where the outline runs on almost straight: with d1 and d2 the
// unit directions into and out of a point, the point may go when
// |d1 - d2|^2 is below the tolerance (|d1 - d2|^2 = 2 - 2 cos of the turn),
// and goes only when the new edge from its predecessor to its successor
// passes within kOptimizeMaxDeviation of it and of every original point
// already dropped between them. Position 0 is looked at again at the end,
// with its final neighbours. A polygon keeps at least three points, however
// large the tolerance: below that it would no longer enclose anything.
void CuttingPlane::Optimize(float tolerance)
{
    constexpr size_t kFewestPoints = 3;
    std::vector<size_t> origin;  // per kept point: its position in the polygon as linked
    for (Poly& poly : polygons) {
        std::vector<int>& pts = poly.points;
        if (pts.size() <= kFewestPoints)
            continue;
        const std::vector<int> original = pts;
        origin.resize(pts.size());
        for (size_t i = 0; i < origin.size(); ++i)
            origin[i] = i;
        size_t j = 0;
        while (pts.size() > kFewestPoints && j < pts.size() + 1) {
            const size_t n = pts.size();
            const size_t ip = (j + n - 1) % n, ic = j % n, in = (j + 1) % n;
            const Vector2f& prev = vertices[pts[ip]];
            const Vector2f& cur = vertices[pts[ic]];
            const Vector2f& next = vertices[pts[in]];
            Vector2f d1 = cur - prev;
            Vector2f d2 = next - cur;
            d1.normalize();
            d2.normalize();
            if ((d1 - d2).lengthSquared() < tolerance &&
                ChordCovers(vertices, original, origin[ip], origin[in], prev, next)) {
                pts.erase(pts.begin() + std::ptrdiff_t(ic));
                origin.erase(origin.begin() + std::ptrdiff_t(ic));
            } else {
                ++j;
            }
        }
    }
}

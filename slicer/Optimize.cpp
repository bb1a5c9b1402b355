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

// Whether every point of the ring as linked from position from + 1 up to
// to - 1 (going round) lies within the deviation bound of the chord a-b.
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
    // The walk over the ring in the order the points come, with the points
    // still kept linked both ways: taking one out costs nothing, and each
    // point is known by its position in the ring as linked.
    std::vector<size_t> before, after;
    std::vector<char> kept;
    for (Poly& poly : polygons) {
        std::vector<int>& pts = poly.points;
        const size_t total = pts.size();
        if (total <= kFewestPoints)
            continue;
        before.resize(total);
        after.resize(total);
        kept.assign(total, 1);
        for (size_t i = 0; i < total; ++i) {
            before[i] = (i + total - 1) % total;
            after[i] = (i + 1) % total;
        }
        // Position j of the walk is point cur; it runs once round and looks
        // at position 0 again at the end.
        size_t n = total, j = 0, cur = 0;
        while (n > kFewestPoints && j < n + 1) {
            const size_t ip = before[cur], in = after[cur];
            const Vector2f& prev = vertices[pts[ip]];
            const Vector2f& point = vertices[pts[cur]];
            const Vector2f& next = vertices[pts[in]];
            Vector2f d1 = point - prev;
            Vector2f d2 = next - point;
            d1.normalize();
            d2.normalize();
            if ((d1 - d2).lengthSquared() < tolerance && ChordCovers(vertices, pts, ip, in, prev, next)) {
                after[ip] = in;
                before[in] = ip;
                kept[cur] = 0;
                --n;
            } else {
                ++j;
            }
            cur = in;
        }
        size_t out = 0;
        for (size_t i = 0; i < total; ++i)
            if (kept[i])
                pts[out++] = pts[i];
        pts.resize(out);
    }
}

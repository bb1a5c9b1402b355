// The cut of a layer becomes closed outlines: the loose segments are cleaned
// of shared pairs and gaps, walked into rings, and the rings thinned of points
// on almost straight runs. What a ring is (outline or hole) is told here too.
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "common/Diagnostics.h"
#include "common/NumberFormat.h"
#include "slicer/CuttingPlane.h"
#include "slicer/SegmentTopology.h"

bool CuttingPlane::LinkSegments(float z, float Optimization)
{
    if (vertices.empty()) return true;

    CleanupSharedSegments();
    if (!CleanupConnectSegments()) return false;

    const OutgoingSegments outgoing(*this);
    std::vector<char> used(lines.size(), 0);
    // Per vertex: how many of its outgoing segments are known to be taken.
    // Segments only ever become used, so the first unused one never lies
    // before this cursor, and the walk stays linear in the segment count.
    std::vector<uint32_t> taken(vertices.size(), 0);

    for (size_t i = 0; i < lines.size(); ++i) {
        if (used[i]) continue;
        used[i] = 1;
        const int first = lines[i].start;
        int current = lines[i].end;
        Poly poly;
        poly.points.push_back(current);
        size_t guard = lines.size() + 100;

        while (current != first) {
            if (guard == 0) {
                DiagWrite("\r\nentered loop at LinkSegments ");
                DiagWrite(FormatFloat(z));
                return false;
            }
            const uint32_t count = outgoing.Count(current);
            if (count == 0) {
                DumpDeadEnd(z, current);
                return false;
            }
            if (count > 1) DiagWrite("Risky co-incident node during shrinking\n");

            const int* out = outgoing.Begin(current);
            uint32_t& cursor = taken[current];
            while (cursor < count && used[out[cursor]]) ++cursor;
            if (cursor == count) {
                DiagWrite("no-where unused to go");
                return false;
            }
            const int next = out[cursor];
            used[next] = 1;
            current = lines[next].end;
            poly.points.push_back(current);
            --guard;
        }
        polygons.push_back(std::move(poly));
    }

    Optimize(Optimization);
    return true;
}

// Where several surfaces meet in one vertex (two bodies touching along an
// edge, or a mesh that repeats a facet) the same segment can occur twice, in
// either direction. Such pairs carry no outline and would make the walk take
// a wrong turn, so both are dropped.
void CuttingPlane::CleanupSharedSegments()
{
    const VertexBalance balance(*this);  // counted once, before any removal

    // Segments touching each vertex, in segment order.
    std::vector<uint32_t> offset(vertices.size() + 1, 0);
    for (const Segment& s : lines) {
        ++offset[s.start + 1];
        if (s.end != s.start) ++offset[s.end + 1];
    }
    for (size_t v = 0; v < vertices.size(); ++v) offset[v + 1] += offset[v];
    std::vector<int> touching(offset.back());
    {
        std::vector<uint32_t> fill(offset.begin(), offset.end() - 1);
        for (size_t i = 0; i < lines.size(); ++i) {
            touching[fill[lines[i].start]++] = int(i);
            if (lines[i].end != lines[i].start) touching[fill[lines[i].end]++] = int(i);
        }
    }

    // A segment removed at one vertex is gone for the vertices after it;
    // dropping all marked ones at the end in one stable pass keeps the
    // remaining segments in their order.
    std::vector<char> removed(lines.size(), 0);
    std::vector<char> marked(lines.size(), 0);
    std::vector<int> current;
    bool anyRemoved = false;
    for (size_t v = 0; v < vertices.size(); ++v) {
        if (balance.refs[v] <= 2) continue;
        current.clear();
        for (uint32_t k = offset[v]; k < offset[v + 1]; ++k)
            if (!removed[touching[k]]) current.push_back(touching[k]);
        for (size_t a = 0; a < current.size(); ++a) {
            const Segment& sa = lines[current[a]];
            for (size_t b = a + 1; b < current.size(); ++b) {
                const Segment& sb = lines[current[b]];
                bool same = (sa.start == sb.start && sa.end == sb.end) ||
                            (sa.start == sb.end && sa.end == sb.start);
                if (same) marked[current[a]] = marked[current[b]] = 1;
            }
        }
        for (int i : current) {
            if (marked[i]) {
                removed[i] = 1;
                marked[i] = 0;
                anyRemoved = true;
            }
        }
    }
    if (!anyRemoved) return;

    size_t kept = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (!removed[i]) lines[kept++] = lines[i];
    lines.resize(kept);
}

// A mesh with a small hole leaves open ends in the layer: vertices where more
// segments arrive than leave or the other way round. Each is joined to the
// nearest open end of the opposite kind, as long as that lies within 1 mm.
bool CuttingPlane::CleanupConnectSegments()
{
    const VertexBalance balance(*this);
    std::vector<int> detached;
    for (size_t v = 0; v < vertices.size(); ++v)
        if (balance.net[v] != 0) detached.push_back(int(v));

    if (detached.size() % 2 != 0) {
        DiagWrite("oh dear - an odd number of detached points => an un-pairable impossibility\n");
        return false;
    }

    constexpr float kMaxGapSquared = 1.0f;  // gaps up to 1 mm are bridged
    std::vector<char> paired(detached.size(), 0);
    for (size_t i = 0; i < detached.size(); ++i) {
        if (paired[i]) continue;
        const int a = detached[i];
        const int netA = balance.net[a];
        float best = std::numeric_limits<float>::infinity();
        size_t bestIndex = detached.size();
        for (size_t j = i + 1; j < detached.size(); ++j) {
            if (paired[j] || balance.net[detached[j]] == netA) continue;
            float d = (vertices[detached[j]] - vertices[a]).lengthSquared();
            if (d < best) {
                best = d;
                bestIndex = j;
            }
        }
        if (!(best <= kMaxGapSquared)) {
            DiagWrite("oh dear - the nearest connecting point is ");
            DiagWrite(FormatFloat(std::sqrt(best)));
            DiagWrite("mm away - aborting\n");
            return false;
        }
        const int b = detached[bestIndex];
        // More segments arrive at a than leave it: the bridge leaves from a.
        if (netA < 0)
            lines.push_back(Segment(a, b));
        else
            lines.push_back(Segment(b, a));
        paired[bestIndex] = 1;
    }
    return true;
}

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

// The rightmost point (the highest of several equally far right) is a convex
// corner of any simple ring, so the turn there tells the ring's direction:
// counter-clockwise, a hole.
void CuttingPlane::CalcHoleAndCenter(Poly& poly) const
{
    const size_t n = poly.points.size();
    if (n == 0) {  // nothing to average; an empty ring encloses nothing
        poly.center = Vector2f();
        poly.hole = false;
        return;
    }

    Vector2f sum;
    for (int p : poly.points) sum += vertices[p];
    poly.center = sum / float(n);

    Vector2f best(-6000, -6000);
    size_t index = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vector2f& p = vertices[poly.points[i]];
        if (p.x > best.x) {
            best = p;
            index = i;
        } else if (p.x == best.x && p.y > best.y) {
            best.y = p.y;
            index = i;
        }
    }

    const Vector2f& prev = vertices[poly.points[(index + n - 1) % n]];
    const Vector2f& cur = vertices[poly.points[index]];
    const Vector2f& next = vertices[poly.points[(index + 1) % n]];
    poly.hole = (cur - prev).cross(next - prev) > 0;
}

/*
 * Answers distance and side queries against one ring through two indexes of its edges, one by grid
 * cell and one by grid row. The constructor finds the bounds, orientation and cell size before
 * filling the indexes, because Column and Row depend on them. Nearest and CloserThan scan the
 * cells around a point through ForEdgesNear, while RightSide counts ray crossings within one row.
 * The ring is held by reference, so the caller's points must outlive this object and stay
 * unchanged.
 */
#include <algorithm>
#include <cmath>

#include "slicer/PolyLib.h"
#include "slicer/PolyLibRingDistance.h"

namespace PolyLib {

namespace {

// Fills start/items so that items[start[k] .. start[k + 1]] lists the edges
// that range(edge) gives for slot k.
template <class Range>
void Bucket(size_t slots, size_t edges, Range range, std::vector<std::uint32_t>& start,
            std::vector<std::uint32_t>& items)
{
    // Counts are stored one slot late so that the running sum turns them into start positions:
    // counts 2, 0, 1 become 0, 2, 2, 3.
    start.assign(slots + 1, 0);
    for (size_t e = 0; e < edges; ++e)
        range(e, [&](size_t slot) { ++start[slot + 1]; });
    for (size_t k = 0; k < slots; ++k)
        start[k + 1] += start[k];
    items.resize(start[slots]);
    // A separate write cursor per slot leaves start intact for the queries. Both passes must call
    // range with the same slots, or items would be overrun.
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (size_t e = 0; e < edges; ++e)
        range(e, [&](size_t slot) { items[fill[slot]++] = static_cast<std::uint32_t>(e); });
}

}  // namespace

RingDistance::RingDistance(const std::vector<Vector2f>& points, float cellSide) : ring(points)
{
    size_t n = ring.size();
    // An empty ring leaves the indexes empty, which the queries check before reading them.
    if (n == 0)
        return;
    float x1 = ring[0].x, y1 = ring[0].y;
    x0 = x1;
    y0 = y1;
    double area2 = 0;
    for (size_t i = 0; i < n; ++i) {
        x0 = std::min(x0, ring[i].x);
        x1 = std::max(x1, ring[i].x);
        y0 = std::min(y0, ring[i].y);
        y1 = std::max(y1, ring[i].y);
        // Sums twice the signed area, which is negative for a clockwise ring.
        area2 += static_cast<double>(Perp(ring[i], ring[(i + 1) % n]));
    }
    clockwise = area2 < 0;
    // A ring 512 wide with a cellSide of 0.4 gets cells of 2, hence 257 columns. The last term
    // keeps the divisions below from dividing by zero when the ring has no extent and cellSide is
    // 0.
    cell = std::max({std::fabs(cellSide), (x1 - x0) / 256, (y1 - y0) / 256, 1e-6f});
    columns = static_cast<int>(std::floor((x1 - x0) / cell)) + 1;
    rows = static_cast<int>(std::floor((y1 - y0) / cell)) + 1;

    // Lists an edge in every cell of its bounding box, which includes the cells it crosses.
    auto cellsOf = [&](size_t e, auto add) {
        const Vector2f& a = ring[e];
        const Vector2f& b = ring[(e + 1) % n];
        int c0 = Column(std::min(a.x, b.x)), c1 = Column(std::max(a.x, b.x));
        int r0 = Row(std::min(a.y, b.y)), r1 = Row(std::max(a.y, b.y));
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                add(static_cast<size_t>(r) * columns + c);
    };
    auto rowsOf = [&](size_t e, auto add) {
        const Vector2f& a = ring[e];
        const Vector2f& b = ring[(e + 1) % n];
        for (int r = Row(std::min(a.y, b.y)), r1 = Row(std::max(a.y, b.y)); r <= r1; ++r)
            add(static_cast<size_t>(r));
    };
    Bucket(static_cast<size_t>(rows) * columns, n, cellsOf, cellStart, cellEdges);
    Bucket(static_cast<size_t>(rows), n, rowsOf, rowStart, rowEdges);
}

int RingDistance::Column(float x) const
{
    // Clamped while still a float, because converting a value outside the range of int is
    // undefined.
    float c = std::floor((x - x0) / cell);
    return static_cast<int>(std::min(std::max(c, 0.0f), static_cast<float>(columns - 1)));
}

int RingDistance::Row(float y) const
{
    float r = std::floor((y - y0) / cell);
    return static_cast<int>(std::min(std::max(r, 0.0f), static_cast<float>(rows - 1)));
}

template <class Visit>
void RingDistance::ForEdgesNear(const Vector2f& p, float reach, Visit visit) const
{
    if (cellStart.empty() || !std::isfinite(p.x) || !std::isfinite(p.y))
        return;
    // Columns and rows clamp to the grid, so a point beyond it is compared
    // with the edges along the grid's border; the caller's distance limit
    // then tells whether they are near.
    int c0 = Column(p.x - reach), c1 = Column(p.x + reach);
    int r0 = Row(p.y - reach), r1 = Row(p.y + reach);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            // An edge listed in several cells is visited several times. That does no harm to a
            // minimum or a yes-or-no test, but it would spoil a crossing count, so RightSide uses
            // the row index, where an edge appears once per row.
            size_t k = static_cast<size_t>(r) * columns + c;
            for (std::uint32_t i = cellStart[k]; i < cellStart[k + 1]; ++i)
                visit(cellEdges[i]);
        }
}

bool RingDistance::Nearest(const Vector2f& p, float& distanceSquared) const
{
    size_t n = ring.size();
    float reach = 2 * cell;
    // Starting at the square of reach makes it the limit as well; when nothing is found,
    // distanceSquared returns this limit.
    float best = reach * reach;
    bool found = false;
    ForEdgesNear(p, reach, [&](std::uint32_t i) {
        float d = DistanceSquared(p, ring[i], ring[(i + 1) % n]);
        if (d <= best) {
            best = d;
            found = true;
        }
    });
    distanceSquared = best;
    return found;
}

bool RingDistance::CloserThan(const Vector2f& p, float limit) const
{
    size_t n = ring.size();
    float limit2 = limit * limit;
    bool closer = false;
    ForEdgesNear(p, limit, [&](std::uint32_t i) {
        if (!closer && DistanceSquared(p, ring[i], ring[(i + 1) % n]) < limit2)
            closer = true;
    });
    return closer;
}

bool RingDistance::RightSide(const Vector2f& p) const
{
    bool inside = false;
    // Above or below the grid the ray meets no edge, so the point counts as outside.
    if (!rowStart.empty() && std::isfinite(p.y) && p.y >= y0 && p.y <= y0 + rows * cell) {
        size_t n = ring.size();
        size_t r = static_cast<size_t>(Row(p.y));
        for (std::uint32_t i = rowStart[r]; i < rowStart[r + 1]; ++i)
            if (CrossesRayRight(ring[rowEdges[i]], ring[(rowEdges[i] + 1) % n], p))
                inside = !inside;
    }
    return inside == clockwise;
}

}  // namespace PolyLib

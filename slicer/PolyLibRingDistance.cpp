#include <algorithm>
#include <cmath>

#include "slicer/PolyLib.h"
#include "slicer/PolyLibRingDistance.h"

namespace PolyLib {

RingDistance::RingDistance(const std::vector<Vector2f>& ring, float cell) : ring(ring), cell(cell)
{
    size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector2f& a = ring[i];
        const Vector2f& b = ring[(i + 1) % n];
        std::int64_t x0 = CellOf(std::min(a.x, b.x)), x1 = CellOf(std::max(a.x, b.x));
        std::int64_t y0 = CellOf(std::min(a.y, b.y)), y1 = CellOf(std::max(a.y, b.y));
        for (std::int64_t cx = x0; cx <= x1; ++cx)
            for (std::int64_t cy = y0; cy <= y1; ++cy)
                buckets[Key(cx, cy)].push_back(static_cast<std::uint32_t>(i));
        for (std::int64_t cy = y0; cy <= y1; ++cy)
            rows[cy].push_back(static_cast<std::uint32_t>(i));
    }
    double area2 = 0;
    for (size_t i = 0; i < n; ++i)
        area2 += static_cast<double>(Perp(ring[i], ring[(i + 1) % n]));
    clockwise = area2 < 0;
}

std::int64_t RingDistance::CellOf(float v) const
{
    return static_cast<std::int64_t>(std::floor(v / cell));
}

std::uint64_t RingDistance::Key(std::int64_t cx, std::int64_t cy) const
{
    return (static_cast<std::uint64_t>(cx) << 32) ^ (static_cast<std::uint64_t>(cy) & 0xffffffffu);
}

template <class Visit>
void RingDistance::ForEdgesNear(const Vector2f& p, float reach, Visit visit) const
{
    // Far outside every bucket (an offset point thrown far away by a
    // needle-sharp corner): nothing is near, and the cell range would be huge.
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return;
    std::int64_t x0 = CellOf(p.x - reach), x1 = CellOf(p.x + reach);
    std::int64_t y0 = CellOf(p.y - reach), y1 = CellOf(p.y + reach);
    if (x1 - x0 > 8 || y1 - y0 > 8)
        return;  // rounding at a huge coordinate
    for (std::int64_t cx = x0; cx <= x1; ++cx)
        for (std::int64_t cy = y0; cy <= y1; ++cy) {
            auto it = buckets.find(Key(cx, cy));
            if (it != buckets.end())
                for (std::uint32_t edge : it->second)
                    visit(edge);
        }
}

bool RingDistance::Nearest(const Vector2f& p, float& distanceSquared) const
{
    size_t n = ring.size();
    float reach = 2 * cell;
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

bool RingDistance::RightSide(const Vector2f& p) const
{
    bool inside = false;
    if (std::isfinite(p.y)) {
        auto row = rows.find(CellOf(p.y));
        if (row != rows.end()) {
            size_t n = ring.size();
            for (std::uint32_t i : row->second) {
                const Vector2f& a = ring[i];
                const Vector2f& b = ring[(i + 1) % n];
                if (CrossesRayRight(a, b, p))
                    inside = !inside;
            }
        }
    }
    return inside == clockwise;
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

}  // namespace PolyLib

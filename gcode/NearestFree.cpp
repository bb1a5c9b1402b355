#include "gcode/NearestFree.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// The one distance both searches compare, so equal points tie in both.
float Distance(const Vector3f& a, const Vector3f& b) { return (a - b).length(); }
// Its square, as Distance takes the root of it.
float SquaredDistance(const Vector3f& a, const Vector3f& b) { return (a - b).lengthSquared(); }

// Beyond this the grid's arithmetic is not trusted; the plain scan takes over.
constexpr float kGridRange = 1e7f;

bool InGridRange(const Vector3f& p)
{
    return std::fabs(p.x) <= kGridRange && std::fabs(p.y) <= kGridRange &&
           std::fabs(p.z) <= kGridRange;
}

// A cell may be skipped only when every point in it is certainly farther than
// the best found: the float distance of such a point can come out a few units
// in the last place below its true distance, hence the margin.
double SkipLimit(float best) { return static_cast<double>(best) * (1.0 + 1e-5) + 1e-6; }

// A position whose every coordinate is at least this far from 0: a point at
// float distance 0 from it is then exactly there. (Two different floats of
// that size differ by far more than the square root of the smallest float,
// so no square in the distance vanishes.)
constexpr float kExactFloor = 1e-6f;

constexpr uint32_t kNoSlot = UINT32_MAX;

uint32_t Bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

size_t PositionHash(const Vector3f& p)
{
    uint64_t h = uint64_t(Bits(p.x)) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(Bits(p.y)) * 0xC2B2AE3D27D4EB4Full;
    h ^= uint64_t(Bits(p.z)) * 0x165667B19E3779F9ull;
    return static_cast<size_t>(h ^ (h >> 29));
}

bool SameBits(const Vector3f& a, const Vector3f& b)
{
    return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.z) == Bits(b.z);
}

bool ExactLookupWorks(const Vector3f& p)
{
    return std::fabs(p.x) >= kExactFloor && std::fabs(p.y) >= kExactFloor && std::fabs(p.z) >= kExactFloor &&
           std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// floor(v) clamped to [0, last], without calling floor: below 1 it is 0,
// from last on it is last, and between them truncation is the floor. v is
// never NaN here (positions beyond the grid's range never reach it).
int ClampedFloor(double v, int last)
{
    if (!(v >= 1)) return 0;
    if (v >= last) return last;
    return static_cast<int>(v);
}

// The plain scan: keeps the first point of the smallest distance.
size_t ScanNearest(const Vector3f* points, const uint8_t* taken, size_t count, const Vector3f& position)
{
    float best = FLT_MAX;
    size_t bestIndex = NoFreePoint;
    for (size_t k = 0; k < count; ++k) {
        if (taken[k])
            continue;
        float d = Distance(points[k], position);
        if (d < best) {
            best = d;
            bestIndex = k;
        }
    }
    return bestIndex;
}

}  // namespace

size_t FindNearestFree(const std::vector<Vector3f>& points, const std::vector<uint8_t>& taken,
                       const Vector3f& position)
{
    return ScanNearest(points.data(), taken.data(), points.size(), position);
}

NearestFreeIndex::NearestFreeIndex(const std::vector<Vector3f>& points, size_t count)
    : m_points(points), m_count(std::min(count, points.size())), m_taken(m_count, 0), m_free(m_count)
{
    for (size_t k = 0; k < m_count && !m_plainOnly; ++k)
        m_plainOnly = !InGridRange(m_points[k]);
    if (m_count > UINT32_MAX / 2)
        m_plainOnly = true;
    if (!m_plainOnly) {
        Build();
        BuildSamePosition();
    }
}

void NearestFreeIndex::BuildSamePosition()
{
    size_t slots = 16;
    while (slots < 2 * m_count) slots *= 2;
    m_slots.assign(slots, kNoSlot);
    m_nextSame.assign(m_count, kNoSlot);
    // From the highest index down, so each chain runs in ascending order.
    for (size_t k = m_count; k-- > 0;) {
        const Vector3f& p = m_points[k];
        if (!ExactLookupWorks(p))
            continue;  // never asked for: a position it could answer is never equal to it
        for (size_t s = PositionHash(p) & (slots - 1);; s = (s + 1) & (slots - 1)) {
            if (m_slots[s] == kNoSlot) {
                m_slots[s] = static_cast<uint32_t>(k);
                break;
            }
            if (SameBits(m_points[m_slots[s]], p)) {
                m_nextSame[k] = m_slots[s];
                m_slots[s] = static_cast<uint32_t>(k);
                break;
            }
        }
    }
}

size_t NearestFreeIndex::FreeAt(const Vector3f& position) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t s = PositionHash(position) & mask; m_slots[s] != kNoSlot; s = (s + 1) & mask) {
        uint32_t k = m_slots[s];
        if (!SameBits(m_points[k], position))
            continue;
        for (; k != kNoSlot; k = m_nextSame[k])
            if (!m_taken[k])
                return k;
        return NoFreePoint;
    }
    return NoFreePoint;
}

void NearestFreeIndex::Take(size_t index)
{
    if (m_taken[index])
        return;
    m_taken[index] = 1;
    --m_free;
    if (m_plainOnly)
        return;
    // Free until now, so it was free at the last build and sits in its cell.
    Cell& cell = m_cells[m_cellOf[index]];
    if (cell.free > 0)
        --cell.free;
}

void NearestFreeIndex::Build()
{
    m_builtWith = m_free;
    m_minX = m_minY = DBL_MAX;
    m_maxX = m_maxY = -DBL_MAX;
    for (size_t k = 0; k < m_count; ++k) {
        if (m_taken[k])
            continue;
        m_minX = std::min(m_minX, static_cast<double>(m_points[k].x));
        m_maxX = std::max(m_maxX, static_cast<double>(m_points[k].x));
        m_minY = std::min(m_minY, static_cast<double>(m_points[k].y));
        m_maxY = std::max(m_maxY, static_cast<double>(m_points[k].y));
    }
    if (m_free == 0) {
        m_minX = m_minY = m_maxX = m_maxY = 0;
    }
    // About two points per cell over the area the free points span.
    double width = m_maxX - m_minX, height = m_maxY - m_minY;
    double n = static_cast<double>(std::max<size_t>(m_free, 1));
    double area = width * height;
    if (area > 0)
        m_cell = std::sqrt(2.0 * area / n);
    else
        m_cell = std::max(width, height) / n;
    if (!(m_cell > 0))
        m_cell = 1.0;
    // Keep the cell count in proportion to the points (thin strips).
    auto columns = [&](double size) { return std::floor(width / size) + 1; };
    auto rows = [&](double size) { return std::floor(height / size) + 1; };
    while (columns(m_cell) * rows(m_cell) > 4.0 * n + 16.0)
        m_cell *= 1.5;
    m_perCell = 1.0 / m_cell;
    m_cols = static_cast<int>(columns(m_cell));
    m_rows = static_cast<int>(rows(m_cell));

    // Counting sort into cells, in index order, so each cell lists its points ascending.
    m_cells.assign(static_cast<size_t>(m_cols) * static_cast<size_t>(m_rows), Cell{0, 0, 0});
    std::vector<uint32_t>& cellOfPoint = m_cellOf;
    cellOfPoint.resize(m_count);
    for (size_t k = 0; k < m_count; ++k) {
        if (m_taken[k])
            continue;
        int cx, cy;
        size_t c = CellOf(m_points[k].x, m_points[k].y, cx, cy);
        cellOfPoint[k] = static_cast<uint32_t>(c);
        ++m_cells[c].free;
    }
    uint32_t offset = 0;
    for (Cell& cell : m_cells) {
        cell.begin = cell.end = offset;
        offset += cell.free;
    }
    m_cellPoints.assign(offset, 0);
    for (size_t k = 0; k < m_count; ++k) {
        if (!m_taken[k])
            m_cellPoints[m_cells[cellOfPoint[k]].end++] = static_cast<uint32_t>(k);
    }
}

size_t NearestFreeIndex::CellOf(float x, float y, int& cx, int& cy) const
{
    // A point this puts one cell off near a border is still within the cell's
    // padded rectangle (CellLowerBoundSquared), so the search stays exact.
    cx = ClampedFloor((static_cast<double>(x) - m_minX) * m_perCell, m_cols - 1);
    cy = ClampedFloor((static_cast<double>(y) - m_minY) * m_perCell, m_rows - 1);
    return static_cast<size_t>(cy) * static_cast<size_t>(m_cols) + static_cast<size_t>(cx);
}

double NearestFreeIndex::CellLowerBoundSquared(int cx, int cy, const Vector3f& position) const
{
    // The cell's rectangle, widened a little for points that rounding put on
    // the wrong side of a cell border. Every indexed point lies in the grid's box.
    double pad = m_cell * 1e-6;
    double x0 = m_minX + cx * m_cell - pad;
    double x1 = m_minX + (cx + 1) * m_cell + pad;
    double y0 = m_minY + cy * m_cell - pad;
    double y1 = m_minY + (cy + 1) * m_cell + pad;
    double px = position.x, py = position.y;
    double dx = std::max({x0 - px, 0.0, px - x1});
    double dy = std::max({y0 - py, 0.0, py - y1});
    return dx * dx + dy * dy;
}

void NearestFreeIndex::SearchCell(int cx, int cy, const Vector3f& position, double limit,
                                  float& best, float& bestSquared, size_t& bestIndex) const
{
    const Cell& cell = m_cells[static_cast<size_t>(cy) * static_cast<size_t>(m_cols) + static_cast<size_t>(cx)];
    if (cell.free == 0)
        return;
    if (bestIndex != NoFreePoint && CellLowerBoundSquared(cx, cy, position) > limit * limit)
        return;
    for (uint32_t s = cell.begin; s < cell.end; ++s) {
        uint32_t k = m_cellPoints[s];
        if (m_taken[k])
            continue;
        // The square root is monotone and rounded, so a larger square gives
        // no smaller distance: such a point can only tie, and a tie goes to
        // the lower index.
        const float squared = SquaredDistance(m_points[k], position);
        if (squared > bestSquared && k > bestIndex)
            continue;
        float d = std::sqrt(squared);
        if (d < best || (d == best && k < bestIndex)) {
            best = d;
            bestSquared = squared;
            bestIndex = k;
        }
    }
}

size_t NearestFreeIndex::ScanAll(const Vector3f& position) const
{
    return ScanNearest(m_points.data(), m_taken.data(), m_count, position);
}

size_t NearestFreeIndex::FindNearest(const Vector3f& position)
{
    if (m_free == 0)
        return NoFreePoint;
    if (m_plainOnly || !InGridRange(position))
        return ScanAll(position);
    if (ExactLookupWorks(position)) {
        const size_t here = FreeAt(position);
        if (here != NoFreePoint)
            return here;  // distance 0, the lowest index there
    }
    // Rebuilt over the free points once most are taken; below about a
    // thousand points the rebuild costs more than the emptier cells it saves.
    if (m_builtWith >= 1024 && m_free * 4 < m_builtWith)
        Build();

    // Rings of cells around the cell nearest to the position. Every point in
    // ring r lies at least (r - 1) cells away from the position's clamped
    // image in the grid's box, and no nearer to the position itself.
    int cx, cy;
    CellOf(position.x, position.y, cx, cy);
    int maxRing = std::max({cx, m_cols - 1 - cx, cy, m_rows - 1 - cy});
    float best = FLT_MAX, bestSquared = FLT_MAX;
    size_t bestIndex = NoFreePoint;
    for (int r = 0; r <= maxRing; ++r) {
        double limit = SkipLimit(best);
        if (bestIndex != NoFreePoint && (r - 1) * m_cell > limit)
            break;
        int x0 = cx - r, x1 = cx + r, y0 = cy - r, y1 = cy + r;
        for (int x = std::max(x0, 0); x <= std::min(x1, m_cols - 1); ++x) {
            if (y0 >= 0)
                SearchCell(x, y0, position, SkipLimit(best), best, bestSquared, bestIndex);
            if (y1 < m_rows && y1 != y0)
                SearchCell(x, y1, position, SkipLimit(best), best, bestSquared, bestIndex);
        }
        for (int y = std::max(y0 + 1, 0); y <= std::min(y1 - 1, m_rows - 1); ++y) {
            if (x0 >= 0)
                SearchCell(x0, y, position, SkipLimit(best), best, bestSquared, bestIndex);
            if (x1 < m_cols && x1 != x0)
                SearchCell(x1, y, position, SkipLimit(best), best, bestSquared, bestIndex);
        }
    }
    return bestIndex;
}

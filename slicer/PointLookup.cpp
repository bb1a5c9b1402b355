#include "slicer/PointLookup.h"

#include <cmath>

namespace {

// Cells are 0.01 mm wide; points nearer than this in both coordinates are one.
constexpr float kCellsPerMm = 100.0f;
constexpr float kNearEdge = 0.002f;
constexpr float kSamePoint = 0.001f;

// trunc(100 v) as a 32-bit pattern. Integers beyond the 64-bit range (and NaN)
// cannot come from a real model; they map to cell 0 instead of being undefined.
uint32_t CellIndex(float v)
{
    float scaled = std::trunc(kCellsPerMm * v);
    if (!(std::fabs(scaled) < 9.0e18f)) return 0u;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(scaled)));
}

uint32_t Combine(uint32_t cx, uint32_t cy) { return cx + 1000000u * cy; }

}  // namespace

uint32_t PointLookup::Key(float x, float y) { return Combine(CellIndex(x), CellIndex(y)); }

int PointLookup::KeySet(const Vector2f& p, uint32_t keys[4])
{
    uint32_t cx = CellIndex(p.x), cy = CellIndex(p.y);
    uint32_t cxNext = CellIndex(p.x + kNearEdge), cyNext = CellIndex(p.y + kNearEdge);
    int n = 0;
    keys[n++] = Combine(cx, cy);
    uint32_t right = Combine(cxNext, cy);
    if (right != keys[0]) keys[n++] = right;
    if (cyNext != cy) keys[n++] = Combine(cx, cyNext);
    if (cxNext != cx && cyNext != cy) keys[n++] = Combine(cxNext, cyNext);
    return n;
}

int PointLookup::Find(const Vector2f& p) const
{
    if (m_cells.empty()) return -1;
    uint32_t keys[4];
    int n = KeySet(p, keys);
    for (int k = 0; k < n; ++k) {
        auto cell = m_cells.find(keys[k]);
        if (cell == m_cells.end()) continue;
        for (const Entry& e : cell->second)
            if (std::fabs(e.point.x - p.x) < kSamePoint && std::fabs(e.point.y - p.y) < kSamePoint)
                return e.index;
    }
    return -1;
}

void PointLookup::Insert(const Vector2f& p, int index)
{
    uint32_t keys[4];
    int n = KeySet(p, keys);
    for (int k = 0; k < n; ++k) m_cells[keys[k]].push_back(Entry{index, p});
}

void PointLookup::Clear() { m_cells.clear(); }

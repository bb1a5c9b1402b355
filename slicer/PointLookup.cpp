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

size_t PointLookup::SlotOf(uint32_t key) const
{
    // Neighbouring cells differ by 1 or by 1,000,000; the multiplication
    // spreads both over the whole table.
    const size_t mask = m_table.size() - 1;
    size_t slot = size_t(key * 2654435761u) & mask;
    while (m_table[slot].head >= 0 && m_table[slot].key != key) slot = (slot + 1) & mask;
    return slot;
}

void PointLookup::Grow()
{
    std::vector<Cell> old;
    old.swap(m_table);
    m_table.assign(old.empty() ? 64 : old.size() * 2, Cell{0, -1, -1});
    for (const Cell& c : old)
        if (c.head >= 0) m_table[SlotOf(c.key)] = c;
}

int PointLookup::Find(const Vector2f& p) const
{
    if (m_entries.empty()) return -1;
    uint32_t keys[4];
    int n = KeySet(p, keys);
    for (int k = 0; k < n; ++k) {
        const Cell& cell = m_table[SlotOf(keys[k])];
        for (int e = cell.head; e >= 0; e = m_entries[size_t(e)].next) {
            const Entry& entry = m_entries[size_t(e)];
            if (std::fabs(entry.point.x - p.x) < kSamePoint && std::fabs(entry.point.y - p.y) < kSamePoint)
                return entry.index;
        }
    }
    return -1;
}

void PointLookup::Insert(const Vector2f& p, int index)
{
    uint32_t keys[4];
    int n = KeySet(p, keys);
    for (int k = 0; k < n; ++k) {
        if (2 * (m_used + 1) > m_table.size()) Grow();
        Cell& cell = m_table[SlotOf(keys[k])];
        const int e = int(m_entries.size());
        m_entries.push_back(Entry{index, p, -1});
        if (cell.head < 0) {
            cell = Cell{keys[k], e, e};
            ++m_used;
        } else {
            m_entries[size_t(cell.tail)].next = e;
            cell.tail = e;
        }
    }
}

void PointLookup::Clear()
{
    m_entries.clear();
    m_table.clear();
    m_used = 0;
}

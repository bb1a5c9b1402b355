#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/Vector3f.h"

// Finding the nearest point not yet printed, for ordering a layer's segments.
// The answer is defined by the plain scan: the smallest three-dimensional
// distance (as a float), the lowest index among equal distances, none when
// every point is taken. NearestFreeIndex gives the same answer fast.

constexpr size_t NoFreePoint = SIZE_MAX;

// The plain scan over every point.
size_t FindNearestFree(const std::vector<Vector3f>& points, const std::vector<uint8_t>& taken,
                       const Vector3f& position);

// A grid over x and y of the free points. Distances still count z, which can
// only make a point farther than its grid cell suggests, so skipping far cells
// never skips the answer. Points or positions too far out for the grid fall
// back to the plain scan. Most searches start where a path goes on (the end
// of one shell segment is the start of the next): a table of exact positions
// answers those without searching.
class NearestFreeIndex {
public:
    // Indexes the first `count` points of `points` (which must outlive the index).
    NearestFreeIndex(const std::vector<Vector3f>& points, size_t count);

    void Take(size_t index);
    size_t FindNearest(const Vector3f& position);

private:
    struct Cell { uint32_t begin, end, free; };

    void Build();
    size_t ScanAll(const Vector3f& position) const;
    size_t CellOf(float x, float y, int& cx, int& cy) const;
    void BuildSamePosition();
    // The lowest free point exactly at position, or NoFreePoint; only where
    // a distance of 0 means the same position (see the .cpp).
    size_t FreeAt(const Vector3f& position) const;
    // The square of the least distance in x and y from position to the cell.
    double CellLowerBoundSquared(int cx, int cy, const Vector3f& position) const;
    void SearchCell(int cx, int cy, const Vector3f& position, double limit, float& best,
                    float& bestSquared, size_t& bestIndex) const;

    const std::vector<Vector3f>& m_points;
    size_t m_count;
    std::vector<uint8_t> m_taken;
    size_t m_free = 0;
    bool m_plainOnly = false;

    // The grid, rebuilt over the free points whenever most of its points are taken.
    size_t m_builtWith = 0;
    double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0, m_cell = 1, m_perCell = 1;
    int m_cols = 0, m_rows = 0;
    std::vector<Cell> m_cells;
    std::vector<uint32_t> m_cellPoints;
    std::vector<uint32_t> m_cellOf;  // per point free at the build: its cell

    // Points by exact position: a hash table of the lowest index at each
    // position, and from each point the next higher one at the same place.
    std::vector<uint32_t> m_slots;
    std::vector<uint32_t> m_nextSame;
};

#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "geometry/Vector2f.h"

namespace PolyLib {

// Answers "how far is this point from the ring, and on which side" for the
// points an offset makes, with the ring's edges bucketed in square cells so
// that a query looks only at the edges near the point.
class RingDistance {
public:
    // cell: the side of a bucket; queries reach about two cells.
    RingDistance(const std::vector<Vector2f>& ring, float cell);

    // Squared distance to the nearest edge within reach; false when none is
    // within 2 cells.
    bool Nearest(const Vector2f& p, float& distanceSquared) const;

    // Whether p lies on the right of the ring as a whole: inside a clockwise
    // ring, outside a counter-clockwise one. Counted by crossings, so a ring
    // that doubles back on itself somewhere still answers by its overall
    // shape.
    bool RightSide(const Vector2f& p) const;

    // Whether p is closer than limit to some edge (only edges within reach).
    bool CloserThan(const Vector2f& p, float limit) const;

private:
    const std::vector<Vector2f>& ring;
    float cell;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> buckets;
    std::unordered_map<std::int64_t, std::vector<std::uint32_t>> rows;  // edges by the rows they span
    bool clockwise = false;

    std::uint64_t Key(std::int64_t cx, std::int64_t cy) const;
    std::int64_t CellOf(float v) const;
    template <class Visit> void ForEdgesNear(const Vector2f& p, float reach, Visit visit) const;
};

}  // namespace PolyLib

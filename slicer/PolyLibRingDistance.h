#pragma once
#include <cstdint>
#include <vector>

#include "geometry/Vector2f.h"

namespace PolyLib {

// Answers "how far is this point from the ring, and on which side" for the
// points an offset makes. The ring's edges are listed by the square cells of
// a grid over the ring (and by the grid's rows), so that a query looks only
// at the edges near the point.
class RingDistance {
public:
    // cell: the side of a grid cell; queries reach about two cells. The grid
    // is coarsened for rings that would need more than about 64k cells.
    RingDistance(const std::vector<Vector2f>& points, float cell);

    // Squared distance to the nearest edge within reach; false when none is
    // within 2 cells.
    bool Nearest(const Vector2f& p, float& distanceSquared) const;

    // Whether p is closer than limit to some edge (only edges within reach).
    bool CloserThan(const Vector2f& p, float limit) const;

    // Whether p lies on the right of the ring as a whole: inside a clockwise
    // ring, outside a counter-clockwise one. Counted by crossings, so a ring
    // that doubles back on itself somewhere still answers by its overall
    // shape.
    bool RightSide(const Vector2f& p) const;

private:
    const std::vector<Vector2f>& ring;
    float cell = 1;
    float x0 = 0, y0 = 0;
    int columns = 1, rows = 1;
    bool clockwise = false;
    // Edge numbers by cell (cellStart[c] .. cellStart[c + 1] in cellEdges),
    // and by row likewise.
    std::vector<std::uint32_t> cellStart, cellEdges, rowStart, rowEdges;

    int Column(float x) const;
    int Row(float y) const;
    template <class Visit> void ForEdgesNear(const Vector2f& p, float reach, Visit visit) const;
};

}  // namespace PolyLib

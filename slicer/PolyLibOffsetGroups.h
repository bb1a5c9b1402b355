#pragma once
#include <vector>

#include "geometry/Vector2f.h"
#include "slicer/PolyLibRingDistance.h"

namespace PolyLib {

// While a ring is being offset, each source corner keeps the offset points
// made for it (one, or three on an arc).
struct OffsetGroup {
    Vector2f source;
    std::vector<Vector2f> points;  // never empty
};

// Removes the loops that offsetting by x creates where the ring is narrower
// than 2x, one junction of neighbouring groups at a time. Groups may be
// removed; fewer than two left means the ring has collapsed. source measures
// distances to the ring being offset.
void RemoveOffsetLoops(std::vector<OffsetGroup>& groups, float x, const RingDistance& source);

}  // namespace PolyLib

#pragma once
#include "geometry/Vector2f.h"

// Where a hatch line meets a boundary edge (the infill and the raft hatch alike).
struct HatchHit {
    Vector2f point;
    float d = 0;  // distance from the start of the hatch line
    float t = 0;  // parameter along the hatch line, 0 at its start, 1 at its end
};

// Hatching treats points closer than 0.01 mm in x and in y as one.
bool HatchPointsEqual(const Vector2f& a, const Vector2f& b);

// The hit of hatch line p1-p2 with edge a-b, if any. An edge that ends at an
// end of the hatch line hits there; parallel or overlapping edges do not count.
bool HatchLineHitsEdge(const Vector2f& p1, const Vector2f& p2, const Vector2f& a, const Vector2f& b,
                       HatchHit& hit);

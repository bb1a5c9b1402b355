#pragma once
#include <vector>

#include "geometry/Vector2f.h"
#include "geometry/Vector3f.h"

class CuttingPlane;

// A layer's toolpaths as point pairs (2k and 2k+1 are the ends of segment k),
// gathered from the plane alone so layers can be prepared side by side.
struct LayerSegments {
    std::vector<Vector3f> shells;
    std::vector<Vector3f> infill;
};

// The shells: the printed shell layers (all but the outline itself and the
// innermost one, which bounds the infill) when the plane has shell layers, else
// the rings of the infill boundary. Each closed ring gives one segment per edge;
// every polygon comes before its islands, the islands before its holes.
// The infill: the given points at height z, pairs only (an unpaired last point
// is dropped).
LayerSegments GatherLayerSegments(const CuttingPlane& plane, const std::vector<Vector2f>& infill,
                                  float z);

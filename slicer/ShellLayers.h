#pragma once
#include <vector>

#include "slicer/PolyLib.h"

class CuttingPlane;
struct Poly;

// The first shell layer of the plane: its outlines nested into trees, with
// the holes inside them. Sets every polygon's hole flag and centre on the way.
PolyLib::PolygonLayer OutlineLayer(CuttingPlane& plane);

// Appends the polygon trees of layer to an infill boundary: each polygon,
// then its islands, then its holes, each recursively.
void AppendBoundary(const PolyLib::PolygonLayer& layer, std::vector<Poly>& polys, std::vector<Vector2f>& points);

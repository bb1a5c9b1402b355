#pragma once
#include <vector>

#include "geometry/Vector2f.h"

struct Poly;

// The parallel lines of one layer's hatching, in the order they are made.
// Line k runs from center + dir * s + normal * (first + k * spacing) to
// center - dir * s + normal * (first + k * spacing).
struct HatchLines {
    Vector2f center, dir, normal;
    float s = 0;          // half the length of every line
    float first = 0;      // offset of line 0 along normal
    float spacing = 0;
    long count = 0;

    Vector2f Start(long k) const { return center + dir * s + normal * Offset(k); }
    Vector2f End(long k) const { return center - dir * s + normal * Offset(k); }
    float Offset(long k) const { return first + static_cast<float>(k) * spacing; }
};

// The pieces of every hatch line inside the region the rings of boundary
// enclose (inside an odd number of them), as point pairs: line by line, each
// line's pieces in order from its start and each piece pointing that way.
// Pieces are clipped exactly by the polygon-clipping library, so a line that
// passes through a corner or along an edge pairs nothing wrongly.
void ClipHatchLines(const HatchLines& lines, const std::vector<Poly>& boundary, const std::vector<Vector2f>& points,
                    std::vector<Vector2f>& result);

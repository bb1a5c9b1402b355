#pragma once
#include <vector>

#include "geometry/Vector2f.h"
#include "slicer/ClipperPaths.h"
#include "slicer/HatchLines.h"

// A stretch of one hatch line: from and to are distances along the line from
// its start (HatchLines::Start) towards its end, from < to.
struct LinePiece {
    long line;
    float from, to;
};

// The stretches of every hatch line inside region (the area inside an odd
// number of its rings), clipped exactly by the polygon-clipping library on
// the grid: by line, and along each line from its start. Stretches closer
// than 0.0001 mm are one; shorter ones are dropped.
std::vector<LinePiece> LinePiecesInside(const HatchLines& lines, const ClipperLib::Paths& region,
                                        const ClipperGrid& grid);

// Appends the two end points of a stretch, made on the float line itself,
// start end first.
void PieceEnds(const HatchLines& lines, const LinePiece& piece, std::vector<Vector2f>& result);

#pragma once
#include <cstdint>
#include <string>

#include "gcode/GCode.h"
#include "ui/draw/DrawList.h"
#include "ui/draw/DrawSettings.h"

// The program's moves as lines: rapid moves thin and dark red, extruding moves
// in the extrude colour, others in the move colour (brightness by speed when
// LuminanceShowsSpeed), the last drawn LinearMove red and the last drawn
// FullLinearMove green; then the red box of the program's bounds. Moves that
// do not extrude are left out unless ShowTravelMoves; with GCodeLayerZ at 0
// or above only that layer is drawn in full, the layers below it dimmed.
struct GCodeDrawing {
    DrawList list;
    double pathLength = 0;  // mm of path in the drawn range
    size_t first = 0, end = 0;  // the drawn command range [first, end)
};

GCodeDrawing BuildGCodeDrawing(const GCode& program, const DrawSettings& settings);

// The settings BuildGCodeDrawing reads; a drawing stays right while they and
// the program are unchanged.
struct GCodeDrawingKey {
    size_t count = 0;
    uint64_t contents = 0;  // hash of every command's kind, target, feed and extrusion
    float drawStart = 0, drawEnd = 0, maxSpeed = 0;
    bool luminance = false;
    float colours[6] = {};
    Vector3f min, max;
    bool travel = true;
    float layerZ = -1;
    bool operator==(const GCodeDrawingKey& o) const;
    bool operator!=(const GCodeDrawingKey& o) const { return !(*this == o); }
};
GCodeDrawingKey KeyOf(const GCode& program, const DrawSettings& settings);

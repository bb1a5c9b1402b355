#pragma once
#include <vector>

#include "gcode/Command.h"
#include "gcode/EmissionSettings.h"
#include "gcode/EmissionState.h"

// Segments are points taken in pairs: 2k and 2k+1 are the ends of segment k,
// and either end may be printed first. An unpaired last point is ignored.

// The greedy order from `start`: again and again the nearest free end (the
// plain nearest-free scan's answer), then its partner. Gives the index of the
// end printed first, segment by segment. `indexed` false uses the plain scan
// itself (for comparison; same result, much slower on large layers).
std::vector<size_t> OrderNearestFirst(const std::vector<Vector3f>& segments, const Vector3f& start,
                                      bool indexed = true);

// Prints the segments in that order, travelling between them, with AddLine.
// The tool position in `state` starts the ordering and follows every travel
// and segment, also those too short to print.
void EmitNearestFirst(const std::vector<Vector3f>& segments, float factor,
                      std::vector<Command>& commands, float layerZ,
                      const EmissionSettings& settings, EmissionState& state, float& E);

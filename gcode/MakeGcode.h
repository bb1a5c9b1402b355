#pragma once
#include <vector>

#include "gcode/Command.h"
#include "gcode/EmissionSettings.h"
#include "gcode/EmissionState.h"
#include "geometry/Vector2f.h"

class CuttingPlane;

// Appends a layer's moves: the layer change to print height z, then the
// plane's shells and the infill (point pairs) in nearest-first order from the
// tool position in state, which it advances.
void MakeGcode(const CuttingPlane& plane, const std::vector<Vector2f>& infill, std::vector<Command>& commands,
               float z, const EmissionSettings& settings, EmissionState& state);

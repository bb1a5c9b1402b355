#pragma once
#include <vector>

#include "gcode/Command.h"
#include "gcode/EmissionSettings.h"
#include "gcode/EmissionState.h"
#include "gcode/LayerSegments.h"

// The sequential half of a layer's emission: the layer change to print height
// z, then the gathered segments in nearest-first order from the tool position.
// GatherLayerSegments, the other half, reads only the layer's own plane, so
// layers can be gathered side by side and emitted one after another.
// MakeGcode (gcode/MakeGcode.h) does both for one layer.
void EmitLayer(LayerSegments segments, std::vector<Command>& commands, float z,
               const EmissionSettings& settings, EmissionState& state);

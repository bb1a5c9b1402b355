/*
 * Joins the two halves of a layer: gathering reads the plane, then emission appends commands and
 * advances the state.
 */
#include "gcode/MakeGcode.h"

#include "gcode/EmitLayer.h"
#include "gcode/LayerSegments.h"

void MakeGcode(const CuttingPlane& plane, const std::vector<Vector2f>& infill, std::vector<Command>& commands,
               float z, const EmissionSettings& settings, EmissionState& state)
{
    EmitLayer(GatherLayerSegments(plane, infill, z), commands, z, settings, state);
}

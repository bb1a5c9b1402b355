#include "slicer/CuttingPlane.h"

#include "gcode/EmitLayer.h"
#include "gcode/LayerSegments.h"

void CuttingPlane::MakeGcode(const std::vector<Vector2f>& infill, std::vector<Command>& commands,
                             float z, const EmissionSettings& settings, EmissionState& state) const
{
    EmitLayer(GatherLayerSegments(*this, infill, z), commands, z, settings, state);
}

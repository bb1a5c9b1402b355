#include "gcode/EmitLayer.h"

#include "gcode/EmitNearestFirst.h"

void EmitLayer(LayerSegments segments, std::vector<Command>& commands, float z,
               const EmissionSettings& settings, EmissionState& state)
{
    state.toolPosition.z = z;
    if (state.lastLayerZ == 0)
        state.lastLayerZ = z;
    // A feed line at the layer-change speed, then the move up. The text writer
    // fills in the x and y (and the feed line's z and E) where they are written.
    commands.emplace_back(CommandKind::FeedRateOnly, Vector3f(0, 0, state.lastLayerZ),
                          settings.MinPrintSpeedZ, state.E);
    commands.emplace_back(CommandKind::LayerChange, Vector3f(0, 0, z), settings.MinPrintSpeedZ, state.E);

    if (settings.InfillMultiplier == 1.0f) {
        // One pass over everything: the tool takes shells and infill as they come.
        std::vector<Vector3f> all = std::move(segments.infill);
        all.insert(all.end(), segments.shells.begin(), segments.shells.end());
        EmitNearestFirst(all, settings.extrusionFactor, commands, z, settings, state, state.E);
    } else {
        EmitNearestFirst(segments.shells, settings.extrusionFactor, commands, z, settings, state, state.E);
        EmitNearestFirst(segments.infill, settings.InfillMultiplier * settings.extrusionFactor,
                         commands, z, settings, state, state.E);
    }
    state.lastLayerZ = z;
}

#pragma once
#include <vector>

#include "gcode/Command.h"
#include "gcode/EmissionSettings.h"
#include "gcode/EmissionState.h"

// Turns one straight segment into moves appended to `commands`.
//  - factor: mm of E per mm of path; 0 is a travel without extrusion.
//  - layerZ: height of the layer (the feed line before a plain move stands there).
//  - E: the running E value the caller owns (the conversion's, or the raft's
//    own); advanced by every extruding move.
// With acceleration the segment is split into ramp pieces; in 3D-GCode mode it
// is framed by extruder stop/start commands; otherwise it is one move.
// Segments shorter than 0.05 mm make nothing. Every appended command is also
// remembered in state.lastEmitted.
void AddLine(const Vector3f& from, const Vector3f& to, float factor,
             std::vector<Command>& commands, float layerZ, const EmissionSettings& settings,
             EmissionState& state, float& E);

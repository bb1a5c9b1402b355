#pragma once

// The settings that shape the moves written for a layer, as plain values so the
// emitter needs nothing of the settings file (MakeEmissionSettings fills them
// from the settings). Names are the settings keys. The initial values serve
// callers that have no settings; a test holds them equal to a fresh Settings'.
struct EmissionSettings {
    float MinPrintSpeedXY = 2300.0f;          // mm/min at the ends of a segment
    float MaxPrintSpeedXY = 2300.0f;          // mm/min when cruising
    float MinPrintSpeedZ = 70.0f;             // mm/min of layer changes
    float DistanceToReachFullSpeed = 3.0f;    // length of an acceleration ramp, mm
    float extrusionFactor = 1.0f;             // mm of E per mm of printed path
    float InfillMultiplier = 1.0f;            // infill extrusion relative to extrusionFactor
    bool UseIncrementalEcode = true;          // E as a running total, not per move
    bool Use3DGcode = false;                  // extruder switched by M101/M103
    bool EnableAcceleration = false;          // split segments into speed ramps
};

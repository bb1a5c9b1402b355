#pragma once
#include "gcode/Command.h"
#include "geometry/Vector3f.h"

// What the emitter carries from one segment, layer and conversion to the next.
// The caller owns it: the conversion engine keeps one for the life of the
// program and resets the parts that belong to a single conversion with
// StartConversion. Layers can be sliced side by side; only emission, which
// reads and writes this state, runs in layer order.
struct EmissionState {
    // Where the ordering believes the tool stands; follows every travel and
    // every printed segment.
    Vector3f toolPosition{0.0f, 0.0f, 0.0f};
    // Height of the previous layer change; 0 until the first layer.
    float lastLayerZ = 0.0f;
    // Copy of the last command AddLine appended (its position is the start of
    // the next extrusion amount, its feed rate decides whether a feed line is due).
    Command lastEmitted;
    // The conversion's running E: a true running total with incremental E,
    // the last move's own amount otherwise.
    float E = 0.0f;

    // A new conversion starts at the origin with no material extruded. The last
    // layer height and the last emitted command live on.
    void StartConversion()
    {
        toolPosition = Vector3f(0.0f, 0.0f, 0.0f);
        E = 0.0f;
    }
};

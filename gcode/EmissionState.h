#pragma once
#include "gcode/Command.h"
#include "geometry/Vector3f.h"

// What the emitter carries from one segment, layer and conversion to the next.
// The caller owns it: the conversion engine keeps one and starts it afresh
// with StartConversion. Layers can be sliced side by side; only emission,
// which reads and writes this state, runs in layer order.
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

    // A new conversion starts at the origin with no material extruded, no
    // layer below it and no command before it: whatever was converted before,
    // the same project and settings give the same program. (Carrying the last
    // layer height and feed rate over made a conversion in the window skip the
    // first feed line and climb to the first layer at the previous model's
    // last speed.)
    void StartConversion() { *this = EmissionState(); }
};

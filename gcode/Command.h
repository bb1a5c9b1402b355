#pragma once
#include <cstdint>
#include <string>

#include "geometry/Vector3f.h"

// What one command of the program does. The numbers are part of the format the
// rest of the program relies on; the gaps (1, 8 to 16) are kinds nothing makes.
enum class CommandKind : int32_t {
    AxisReset = 0,        // G92 with the given axes
    MetricUnits = 2,      // G21 (read from files only; writes nothing)
    RapidMove = 3,        // G0
    LinearMove = 4,       // G1 with the changed axes, E and F
    FullLinearMove = 5,   // G1 with X, Y, Z and F (3D GCode)
    ExtrusionStart = 6,   // M101
    ExtrusionStop = 7,    // M103
    SelectFirstTool = 17, // T0
    LayerChange = 18,     // G1 to the new height, then the layer text
    FeedRateOnly = 19,    // G1 at the current position with a new F
    CoolingFanOn = 20,    // M106
    CoolingFanOff = 21,   // M107
};

// One command of the program. An axis of -1 in `where` and an `e` of -1 mean
// "not given"; `f` 0 means no feed rate.
struct Command {
    CommandKind kind = CommandKind::AxisReset;
    Vector3f where{-1.0f, -1.0f, -1.0f};
    float f = 0.0f;
    float e = -1.0f;
    std::string comment;

    Command() = default;
    Command(CommandKind kind_, const Vector3f& where_, float f_, float e_)
        : kind(kind_), where(where_), f(f_), e(e_) {}

    bool IsMove() const
    {
        return kind == CommandKind::RapidMove || kind == CommandKind::LinearMove ||
               kind == CommandKind::FullLinearMove;
    }
};

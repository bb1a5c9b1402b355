#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "gcode/MotionPlanner.h"

// The time one layer of a program takes on the printer.
struct LayerTime {
    double z = 0;
    size_t firstLine = 0;  // the line that moves up to the layer (0-based line of the text)
    size_t endLine = 0;    // one past the layer's last line
    double seconds = 0;
};

// What the printer will do with a GCode text, line by line, as its planner
// would run it. Homing (G28) counts as no time: how far the axes travel home
// depends on where they stand when the print starts.
struct ProgramTime {
    // For every line of the text (split at line feeds), the seconds from the
    // start of the program at which the work of that line and every line before
    // it is done. Never decreasing.
    std::vector<double> lineEnd;
    double seconds = 0;
    double heatingSeconds = 0;  // of `seconds`, waiting for the hotend or the bed
    double filament = 0;        // mm of filament fed (net, E units)
    std::vector<LayerTime> layers;

    // Seconds still to go once the first `linesDone` lines are done.
    double SecondsAfter(size_t linesDone) const;
    // Seconds the first `linesDone` lines take.
    double SecondsUntil(size_t linesDone) const;
};

// On as many threads as the machine gives; the same times on any number
// (to rounding), since each part of a long program is run with the lines
// around it.
ProgramTime EstimateProgramTime(std::string_view text, const MotionLimits& limits);
ProgramTime EstimateProgramTime(std::string_view text, const MotionLimits& limits, unsigned threads);

// Grams of `filamentMm` of filament of the given diameter (mm) and density (g/cm^3).
double FilamentGrams(double filamentMm, double diameter, double density);

// "H:MM:SS", hours as many as needed; seconds rounded to the nearest.
std::string DurationText(double seconds);
// "Estimated print time: H:MM:SS, filament L mm (M g)"
std::string EstimateLine(const ProgramTime& time, double diameter, double density);

// "Time H:MM:SS, filament L mm, M g": the GCode tab's summary of an estimate.
std::string SummaryText(const ProgramTime& time, double diameter, double density);
// The seconds of the layer printed at height z (within 0.001 mm); -1 when
// no layer of the estimate lies there.
double LayerSecondsAt(const std::vector<LayerTime>& layers, double z);
// One row per layer, numbered from 0: "12\t2.4 mm\t0:00:31", and "\tfaster
// than N s" on layers that take less than minLayerTime seconds (0: none).
std::vector<std::string> LayerTimeRows(const ProgramTime& time, double minLayerTime);

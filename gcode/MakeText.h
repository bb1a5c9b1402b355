#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "gcode/Command.h"

// How the command list is written as text.
struct GCodeTextOptions {
    bool UseIncrementalEcode = true;   // E words are running totals
    bool Use3DGcode = false;           // no retraction: the extruder is switched by M101/M103
    float antioozeDistance = 0.0f;     // mm of E pulled back around travels; 0 writes none
    float antioozeSpeed = 1000.0f;     // mm/min of those retractions
};

// Appends the start text, the lines of every command (the layer text after each
// layer change) and the end text, each text followed by a line break. Feed lines
// and layer changes get the position they are written at filled in, so the
// list afterwards holds what the text says.
void MakeText(std::vector<Command>& commands, std::string& out, std::string_view startText,
              std::string_view layerText, std::string_view endText,
              const GCodeTextOptions& options);

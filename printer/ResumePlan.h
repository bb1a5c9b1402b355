#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "printer/GCodeLayers.h"
#include "printer/PrintJournal.h"

// Taking a print up again at the start of a layer: which layer, and the lines
// that bring a printer that lost its state (power cut, reset) back to where
// that layer begins.

struct PrologueSettings {
    double liftMm = 2.0;     // how far the nozzle rises off the part before any XY travel
    double zFeed = 70;       // mm/min of the Z moves
    double xyFeed = 2300;    // mm/min of the travel to the layer's start
    bool gcode3d = false;    // the extruder runs by M101/M103
};

// Heaters to the layer's temperatures and wait; Z and E declared to be the
// layer's with G92 (the part is under the nozzle: Z is never homed); a lift;
// X and Y homed; the travel to where the layer begins and down again; feed
// rate, fan and the positioning modes as they were.
std::vector<std::string> ResumePrologue(const LayerStart& layer, const PrologueSettings& settings);

struct ResumeChoice {
    enum class Problem { None, NoUnfinishedPrint, Changed, NoLayers, LayerOutOfRange };
    Problem problem = Problem::None;
    std::string message;  // what the user is told when there is a problem
    LayerStart layer;     // the layer to print from
    int layerCount = 0;
    bool Ok() const { return problem == Problem::None; }
};

// Checks the journal against the program and picks the layer: fromLayer when
// it is 0 or more, else the layer holding the last line the firmware
// acknowledged. `shownName` names the file in messages.
ResumeChoice ChooseResume(const std::string& shownName, std::string_view program, const ProgramLayers& layers,
                          const JournalContents& journal, int fromLayer);

// Whether the journal records an unfinished print of exactly this program.
bool JournalMatches(const JournalContents& journal, std::string_view program);

// "Resume from layer 4 (z = 1.8 mm)"
std::string ResumeLabel(const LayerStart& layer);

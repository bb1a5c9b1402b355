#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// Where each layer of a GCode program begins and what the machine's state is
// at that point, so a print can be taken up again from the start of a layer.
//
// A layer is a height at which the program extrudes. It begins at the line
// that last moved Z to that height before the first extruding move there; a
// Z lift for a travel and back down again starts no layer, nor does a move
// up that extrudes nothing. This reads our own output and a file written by
// any other slicer alike: neither needs layer comments.

// Calls each(index, line) for every line of text, numbered from 0. CR LF, LF
// and CR alone each end a line, as the print job reads them; a line end at the
// very end starts no further line.
void ForEachTextLine(std::string_view text, const std::function<void(int, std::string_view)>& each);

// A hash of the program's lines that the line ends do not change: a file saved
// with CR LF and the same text read into the window with LF hash alike.
uint64_t ProgramHash(std::string_view text);

struct LayerStart {
    int number = 0;
    int line = 0;  // the file line (from 0) the layer begins at
    double z = 0;
    // The state in effect just before that line.
    double e = 0;             // the E position (0 with relative E)
    bool relativeE = false;   // M83, or G91 for every axis
    bool relativeXYZ = false; // G91
    double feed = 0;          // the last F word; 0 when none came yet
    int fan = 0;              // 0 to 255; 0 is off
    double hotend = -1;       // the last M104/M109 S; -1 when none came yet
    double bed = -1;          // the last M140/M190 S; -1 when none came yet
    bool xyKnown = false;     // x and y hold where the head stands
    double x = 0, y = 0;
    bool extruderOn = false;  // M101 without an M103 after it (3D GCode)
};

struct ProgramLayers {
    std::vector<LayerStart> layers;
    int lines = 0;  // lines of the program, as ForEachTextLine counts them
};

ProgramLayers IndexLayers(std::string_view text);

// The layer that holds file line `line`: the last one beginning at or before
// it, and the first layer for a line before every layer. -1 without layers.
int LayerOfLine(const ProgramLayers& program, int line);

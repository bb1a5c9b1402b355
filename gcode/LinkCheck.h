#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gcode/ProgramTime.h"

// Stretches of a program whose moves are over faster than the serial link
// can bring their lines: the firmware's queue runs dry there and the printer
// waits for every line, at the link's pace instead of the moves'.
struct LinkStretch {
    size_t firstLayer = 0, lastLayer = 0;  // 0-based, into ProgramTime::layers
    size_t firstLine = 0, endLine = 0;     // text lines of the starved moves, first to one past the last
    size_t moves = 0;                      // starved moves in the stretch
    double movesPerSecond = 0;             // as fast as the moves would go
    double linesPerSecond = 0;             // as fast as the link brings them
};

// Bytes the host puts on the wire for each line of the text: " N<n> <line
// without its comment> *<checksum>" and a CR LF, the lines numbered as a print
// numbers them (lines empty without their comment are not sent: 0 bytes).
std::vector<size_t> WireBytes(std::string_view text);

// The stretches at `baud` (10 bits a byte): runs of moves where every window
// of a firmware queue's worth of moves is over before the link has carried
// their lines, grouped by layer; layers with fewer such moves than a queue's
// worth are left out.
std::vector<LinkStretch> FindLinkStretches(std::string_view text, const ProgramTime& time, int baud);

// The runs of consecutive lines whose moves starve the firmware at `baud`,
// as [first line, one past the last), in order; the stretches are made of them.
std::vector<std::pair<size_t, size_t>> StarvedRuns(std::string_view text, const ProgramTime& time, int baud);

// "Layers 12–40: 76 moves a second, the link carries 48" (layers numbered
// from 1; "Layer 7: ..." for one layer).
std::string LinkStretchText(const LinkStretch& stretch);

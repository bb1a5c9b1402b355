#pragma once
#include <cstddef>
#include <vector>

#include "gcode/Command.h"

// Joining printed segments so that the serial link keeps up: on a slow link a
// curve cut into short pieces takes longer to send than to print, and the
// printer stutters waiting for its lines.
struct LinkMerge {
    float bound = 0.05f;      // mm a dropped point may lie off the joined segment
    int baud = 19200;
    bool incrementalE = true;  // e is a running total (else each move's own amount)
};

// Seconds one program line takes on the link.
double LineSeconds(int baud);

// Joins consecutive printing moves of commands[from...] (linear moves that
// extrude, at one feed rate and height, with nothing between them) while
// every point left out lies within `bound` of the joined segment and the
// segment so far is over faster than its line is sent. Returns how many
// commands were dropped.
size_t MergeShortSegments(std::vector<Command>& commands, size_t from, const LinkMerge& merge);

#pragma once
#include <string_view>
#include <vector>

#include "gcode/Command.h"

// Reading GCode text back into commands, for showing and measuring a loaded
// file. Only G0, G1 and G21 with the axis words X, Y, Z, E and F are
// understood; every other line stays text and makes no command.

// Appends the commands of one line (without its line end) to `out` and returns
// how many were appended (0, 1 or 2). `lastPosition` is the target of the last
// move kept: a move starts from it, so axes a line leaves out keep their value.
int ParseLine(std::string_view line, Vector3f& lastPosition, std::vector<Command>& out);

// The number at the start of `text` as a stream read of a float takes it:
// leading blanks skipped, optional sign, digits, optional fraction and
// exponent, stopping at the first character that cannot continue the number.
// -1 when no number can be read at all.
float ParseFloat(std::string_view text);

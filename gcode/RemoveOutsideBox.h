#pragma once
#include <string>
#include <vector>

#include "gcode/Command.h"

// Drops every move (G0, G1, layer change, feed line) whose target lies outside
// the build volume: below 0 or beyond `volume` in any axis. Other commands stay
// and the neighbours of a removed move are left as they are. Returns how many
// were removed; when any were, says so in one diagnostic line (the text of
// OutsideBoxMessage), so a print that lost part of the model does not pass as
// complete.
size_t RemoveOutsideBox(std::vector<Command>& commands, const Vector3f& volume);

// The same for the commands from `first` on, without the diagnostic line, for
// a list that is filtered piece by piece as it grows.
size_t RemoveOutsideBoxFrom(std::vector<Command>& commands, size_t first, const Vector3f& volume);

// "Removed 3 moves outside the build volume 200 x 200 x 140 mm." without a line end.
std::string OutsideBoxMessage(size_t removed, const Vector3f& volume);

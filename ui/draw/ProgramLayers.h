#pragma once
#include <vector>

#include "gcode/GCode.h"

// The heights at which the program extrudes, lowest first: its layers as the
// layer slider offers them.
std::vector<float> ProgramLayerHeights(const GCode& program);

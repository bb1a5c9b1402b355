#pragma once
#include "gcode/MotionPlanner.h"
#include "process/Settings.h"

// The printer's planner limits as the settings give them.
MotionLimits MotionLimitsOf(const Settings& s);

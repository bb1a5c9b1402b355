#pragma once
#include "gcode/MotionPlanner.h"
#include "common/SettingGroups.h"

// The printer's planner limits as the settings give them.
MotionLimits MotionLimitsOf(const TimeSettings& s);

#pragma once
#include "process/Settings.h"

// The settings the drawings read (colours, display switches, preview and
// slicing values), by their settings-file names.
using DrawSettings = Settings;

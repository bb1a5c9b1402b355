#pragma once
#include "process/ProcessController.h"

// The settings the drawings read (colours, display switches, preview and
// slicing values), by their settings-file names.
using DrawSettings = ProcessController;

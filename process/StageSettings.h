#pragma once
#include "gcode/EmissionSettings.h"
#include "process/LayerSlicing.h"
#include "process/Settings.h"

// The narrower values each stage of a conversion takes from the settings, so
// the stages need nothing of the settings file and can run on copies.

// What the emitter needs to write a layer's moves.
EmissionSettings MakeEmissionSettings(const Settings& settings);
// What slicing one layer needs; layerCount resolves the negative entries of
// AltInfillLayers, which count from the top.
LayerSlicingSettings MakeLayerSlicingSettings(const Settings& settings, int layerCount);

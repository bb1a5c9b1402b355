#pragma once
#include "common/SettingGroups.h"

// The settings that shape the moves written for a layer, as plain values so the
// emitter needs nothing of the settings file: the speeds and the extrusion
// groups, taken whole from the settings (`EmissionSettings(settings)`). A fresh
// one holds the defaults.
struct EmissionSettings : ComposedSettings<MoveSettings, ExtrusionSettings> {
    using ComposedSettings::ComposedSettings;
};

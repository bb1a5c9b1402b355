#pragma once
#include "process/Settings.h"

// The settings the drawings read: how things are drawn, what the layer preview
// shows and slices with, where the project stands on the bed (the raft's
// border, the margin, the build volume) and the speeds a move is coloured by.
// Made whole from the settings once per frame: `DrawSettings(settings)`.
struct DrawSettings
    : ComposedSettings<DisplaySettings, PreviewSettings, SlicingSettings, RaftSettings, MachineSettings,
                       MoveSettings> {
    using ComposedSettings::ComposedSettings;
};

#pragma once
#include "common/SettingGroups.h"

// Every setting of the program as one plain, copyable value: the groups of
// SettingsTable.h side by side, so fields keep the flat names of their keys
// (`settings.LayerThickness`). A fresh Settings holds the defaults; a missing
// key loads as the value a fresh Settings holds. The values the stages take
// are made of the groups they read (StageSettings.h, gcode/EmissionSettings.h,
// printer/PrinterSettings.h, ui/draw/DrawSettings.h).
struct Settings
    : ComposedSettings<RaftSettings, TextSettings, ConnectionSettings, ButtonSettings, SlicingSettings,
                       MoveSettings, ExtrusionSettings, OutputSettings, MachineSettings, ApronSettings,
                       PreviewSettings, DisplaySettings, FolderSettings, TimeSettings> {
    static constexpr int CustomButtonCount = ::CustomButtonCount;
};

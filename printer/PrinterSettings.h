#pragma once
#include "common/SettingGroups.h"

// The settings the printer connection and the print controls use, named like
// their keys in the settings file: the connection and the speeds groups. A
// plain value: the application makes it from its settings
// (`PrinterSettings(settings)`) and hands a fresh copy to the connection
// whenever they change, so the printer library needs nothing of the slicing side.
struct PrinterSettings : ComposedSettings<ConnectionSettings, MoveSettings> {
    static constexpr int CustomButtonCount = ::CustomButtonCount;
    using ComposedSettings::ComposedSettings;
};

#pragma once
#include <variant>

#include "process/Settings.h"

class Fl_Widget;
class MainWindow;
struct SettingDef;

// One control bound to one setting: the callback stores the control's value in
// the setting (numbers as float, whole numbers truncated, switches as on/off)
// and CopySettingsToGUI shows the setting in the control. The same table
// drives both, so a control can never show one setting and store another.
struct VectorAxis {
    Vector3f Settings::*vector;
    int axis;  // 0 x, 1 y, 2 z
};
using SettingField = std::variant<float Settings::*, int Settings::*, bool Settings::*, VectorAxis>;

struct SettingRow {
    Fl_Widget* widget;
    SettingField field;
    bool redraw = true;
    enum Show {
        Shown,     // CopySettingsToGUI shows the setting
        NoKey,     // a switch without a settings key: the field starts as the
                   // control shows it, and the control keeps what the user set
        NotShown,  // an inactive control left as built
    };
    Show show = Shown;
    // What else the control does once the value is stored.
    void (*after)(MainWindow&, Fl_Widget&) = nullptr;
    // False for a control that only shows its setting.
    bool stored = true;
};

// The widget's value (a valuator's number, a button's state) into the setting.
void StoreRow(const SettingRow& row, Settings& settings);
// The setting into the widget.
void ShowRow(const SettingRow& row, const Settings& settings);
// The row of the settings table the control is bound to, or null.
const SettingDef* SettingDefOf(const SettingRow& row);
// Gives the control the range and, unless it has one, the tooltip of its
// setting from the settings table.
void DescribeRow(const SettingRow& row);

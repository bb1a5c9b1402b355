#pragma once
#include <string>
#include <variant>
#include <vector>

#include "process/Settings.h"

// How one setting is stored in the settings file.
enum class SettingKind {
    Float,            // "%f"; read as the leading number
    Int,              // "%i"; read as the leading integer
    BoolAsInt,        // "%i" of 0/1; a nonzero integer is on
    BoolAsFloat,      // "%f" of 0/1; a nonzero integer part is on
    Text,             // escaped text
    IntReadAsFloat,   // "%i"; read as a number and truncated (ShellCount)
    BoolReadAsFloat,  // "%i" of 0/1; any nonzero number is on (ShellOnly)
    ShrinkFlag,       // one of the three flags that store ShrinkQuality
    SavedFloat,       // "%f", written by a save and never read
    // Kinds of a whole setting, stored as several keys of the kinds above, or none:
    ShrinkFlags,      // ShrinkQuality as the flags ShrinkFast, ShrinkNice, ShrinkMerrow
    Vector,           // "<field>.x", "<field>.y", "<field>.z", each Float
    ButtonTexts,      // "CustomButton<n>Text", n = 1..20, each Text
    ButtonLabels,     // "CustomButton<n>Label", n = 1..20, each Text
    NoKey,            // not stored: starts at its default every run
};

using SettingMember = std::variant<float Settings::*, int Settings::*, bool Settings::*, std::string Settings::*,
                                   Vector3f Settings::*, CustomButtonList Settings::*, ShrinkAlgorithm Settings::*>;

// One row of the settings table (common/SettingsTable.h).
struct SettingDef {
    const char* field;  // the field of Settings, and its key unless `kind` says otherwise
    SettingKind kind;
    SettingMember member;
    double min, max;  // the range offered to a user; 0 and 0 where none applies
    const char* label;
    const char* tooltip;
    const char* group;    // the struct of SettingGroups.h the field belongs to
    const char* readers;  // the stages that read the group
};

// Every setting once, in table order.
const std::vector<SettingDef>& SettingDefs();
// The row of a field, or null.
const SettingDef* FindSettingDef(const SettingMember& member);
// The keys a setting is stored as, in order (none for NoKey).
std::vector<std::string> SettingKeyNames(const SettingDef& def);

// One key of the settings file bound to its field of a Settings value.
struct SettingKey {
    std::string key;
    SettingKind kind;
    std::variant<float*, int*, bool*, std::string*, ShrinkAlgorithm*> field;
    std::string loadDefault = {};  // what a missing key reads as: the text of a fresh Settings' value
    ShrinkAlgorithm shrinkQuality = ShrinkAlgorithm::Fast;  // for ShrinkFlag: the algorithm the flag stands for
};

// The keys in the order a save writes them (two keys are written twice).
std::vector<SettingKey> SettingKeysInSaveOrder(Settings& settings);
// The keys in the order a load reads them (ValidateConnection twice; the
// SavedFloat keys are left out).
std::vector<SettingKey> SettingKeysInLoadOrder(Settings& settings);
// The text a file holding the key's current value would hold, in the form the
// key is read in ("0.4", "1", the text itself).
std::string SettingValueText(const SettingKey& key);

#pragma once
#include <string>
#include <variant>
#include <vector>

struct Settings;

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
};

// One key of the settings file bound to its field of a Settings value.
struct SettingKey {
    std::string key;
    SettingKind kind;
    std::variant<float*, int*, bool*, std::string*> field;
    std::string loadDefault = {};  // what a missing key reads as: the text of a fresh Settings' value
    int shrinkQuality = -1;  // for ShrinkFlag: the quality the flag stands for
};

// The keys in the order a save writes them (two keys are written twice).
std::vector<SettingKey> SettingKeysInSaveOrder(Settings& settings);
// The keys in the order a load reads them (ValidateConnection twice; the
// saved-only PolygonOpasity and Examine are left out).
std::vector<SettingKey> SettingKeysInLoadOrder(Settings& settings);

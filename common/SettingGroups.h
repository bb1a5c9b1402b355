#pragma once
#include <array>
#include <string>
#include <type_traits>

#include "common/SettingsTable.h"
#include "common/ShrinkAlgorithm.h"
#include "geometry/Vector3f.h"

// The groups of SettingsTable.h as plain structs, fields named like their
// keys and initialised to their defaults, and the values made of them.

constexpr int CustomButtonCount = 20;
using CustomButtonList = std::array<std::string, CustomButtonCount>;

std::string DefaultGCodeStartText();
std::string DefaultGCodeEndText();
CustomButtonList DefaultCustomButtonLabels();  // "Custom button1" ...

#define CORVANE_SETTING_FIELD(type, name, kind, value, min, max, label, tooltip) type name = value;
#define CORVANE_SETTING_EQUAL(type, name, kind, value, min, max, label, tooltip) &&a.name == b.name
#define CORVANE_SETTING_GROUP(Group, ROWS, readers)                          \
    struct Group {                                                           \
        ROWS(CORVANE_SETTING_FIELD)                                          \
    };                                                                       \
    inline bool operator==(const Group& a, const Group& b) { return true ROWS(CORVANE_SETTING_EQUAL); } \
    inline bool operator!=(const Group& a, const Group& b) { return !(a == b); }
CORVANE_SETTING_GROUPS(CORVANE_SETTING_GROUP)
#undef CORVANE_SETTING_GROUP
#undef CORVANE_SETTING_EQUAL
#undef CORVANE_SETTING_FIELD

// A value made of whole groups: it takes each from any value that holds them
// all (the whole settings, or a stage's value with more groups), so what a
// stage reads is never copied field by field.
template <class... Groups>
struct ComposedSettings : Groups... {
    ComposedSettings() = default;
    template <class From, class = std::enable_if_t<(std::is_base_of_v<Groups, From> && ...) &&
                                                   !std::is_same_v<From, ComposedSettings>>>
    explicit ComposedSettings(const From& from) : Groups(static_cast<const Groups&>(from))...
    {
    }
};

template <class... Groups>
bool operator==(const ComposedSettings<Groups...>& a, const ComposedSettings<Groups...>& b)
{
    return ((static_cast<const Groups&>(a) == static_cast<const Groups&>(b)) && ...);
}
template <class... Groups>
bool operator!=(const ComposedSettings<Groups...>& a, const ComposedSettings<Groups...>& b)
{
    return !(a == b);
}

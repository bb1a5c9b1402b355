/*
 * Turns the settings table into a list of keys, each holding a pointer to one field of the
 * caller's Settings, which therefore must outlive the list. The table is expanded once into rows,
 * and each row yields its key names and typed field pointers. Saving and loading each start from
 * their own hand-written list of names, look these up among the bound keys, and then take up the
 * table's keys that their list lacks. The text form of a value is produced here too and doubles as
 * the default for a key that a file does not hold.
 */
#include "process/SettingsKeys.h"

#include <cstdio>
#include <map>
#include <set>
#include <type_traits>

#include "process/Settings.h"
#include "xml/XmlNumbers.h"

namespace {

using Kind = SettingKind;

// The position in this array is the numeric ShrinkAlgorithm value the flag stands for, because
// AddKeys casts the index; reordering the names would make a flag select another algorithm.
const char* const kShrinkFlagKeys[] = {"ShrinkFast", "ShrinkNice", "ShrinkMerrow"};

std::string CustomTextKey(int n) { return "CustomButton" + std::to_string(n) + "Text"; }
std::string CustomLabelKey(int n) { return "CustomButton" + std::to_string(n) + "Label"; }

std::vector<SettingDef> MakeDefs()
{
    std::vector<SettingDef> defs;
    // The row macro leaves group and readers as empty strings, since one row does not know its
    // group; they are filled in here before the row is copied into the table.
    auto addGroup = [&defs](const char* group, const char* readers, std::vector<SettingDef> rows) {
        for (SettingDef& row : rows) {
            row.group = group;
            row.readers = readers;
            defs.push_back(row);
        }
    };
// Settings inherits its fields from the group structs, so &Settings::name is a pointer into a
// group. The cast makes it a pointer into Settings, the form the alternatives of SettingMember
// have.
#define CORVANE_SETTING_DEF(type, name, kind, value, min, max, label, tooltip) \
    {#name, SettingKind::kind, static_cast<type Settings::*>(&Settings::name), min, max, label, tooltip, "", ""},
#define CORVANE_GROUP_DEFS(Group, ROWS, readers) addGroup(#Group, readers, {ROWS(CORVANE_SETTING_DEF)});
    CORVANE_SETTING_GROUPS(CORVANE_GROUP_DEFS)
#undef CORVANE_GROUP_DEFS
#undef CORVANE_SETTING_DEF
    return defs;
}

// The keys of one setting bound to its field of `p`.
void AddKeys(const SettingDef& def, Settings& p, std::vector<SettingKey>& keys)
{
    const std::vector<std::string> names = SettingKeyNames(def);
    switch (def.kind) {
    case Kind::NoKey: return;
    case Kind::ShrinkFlags:
        // All three flags point to the same field and differ only in the algorithm they carry, so
        // reading them in turn can overwrite the field up to three times.
        for (int q = 0; q < 3; ++q)
            keys.push_back({names[q], Kind::ShrinkFlag, &(p.*std::get<ShrinkAlgorithm Settings::*>(def.member)), {},
                            ShrinkAlgorithm(q)});
        return;
    case Kind::Vector:
        for (int axis = 0; axis < 3; ++axis)
            keys.push_back({names[axis], Kind::Float, &(p.*std::get<Vector3f Settings::*>(def.member))[axis]});
        return;
    case Kind::ButtonTexts:
    case Kind::ButtonLabels:
        // Names count from 1 and the list from 0: names[0], "CustomButton1Text", is bound to
        // element 0.
        for (int i = 0; i < CustomButtonCount; ++i)
            keys.push_back({names[i], Kind::Text, &(p.*std::get<CustomButtonList Settings::*>(def.member))[i]});
        return;
    default:
        std::visit(
            [&](auto member) {
                using Field = std::remove_reference_t<decltype(p.*member)>;
                // The lambda is instantiated for each alternative of SettingMember, and SettingKey
                // has no pointer type for a vector or a button list, so those must be excluded at
                // compile time. A row with such a field but a plain kind would get no key here
                // while SettingKeyNames still names it, and the lookup in Pick would throw.
                if constexpr (std::is_same_v<Field, float> || std::is_same_v<Field, int> ||
                              std::is_same_v<Field, bool> || std::is_same_v<Field, std::string>)
                    keys.push_back({names[0], def.kind, &(p.*member)});
            },
            def.member);
    }
}

// Every key once, bound to the field of `p`, in table order.
std::vector<SettingKey> KeyTable(Settings& p)
{
    std::vector<SettingKey> keys;
    for (const SettingDef& def : SettingDefs()) AddKeys(def, p, keys);
    return keys;
}

// The shortest text that reads back as exactly this float.
std::string FloatText(float value)
{
    char text[32];
    // Nine significant digits identify any float, so the loop needs no further step. 0.4f stops at
    // once with "0.4", while a third needs eight digits, "0.33333334". NaN equals nothing and ends
    // with the nine-digit form.
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (XmlLeadingFloat(text) == value) break;
    }
    return text;
}

}  // namespace

// The kind decides which pointer is taken out of the variant, so a key whose kind and field type
// disagree throws std::bad_variant_access.
std::string SettingValueText(const SettingKey& key)
{
    switch (key.kind) {
    case Kind::Float:
    case Kind::SavedFloat: return FloatText(*std::get<float*>(key.field));
    case Kind::Int:
    case Kind::IntReadAsFloat: return std::to_string(*std::get<int*>(key.field));
    case Kind::BoolAsInt:
    case Kind::BoolAsFloat:
    case Kind::BoolReadAsFloat: return *std::get<bool*>(key.field) ? "1" : "0";
    case Kind::Text: return *std::get<std::string*>(key.field);
    // The flags are derived from the one shared field, so at most one of the three reads "1".
    case Kind::ShrinkFlag: return *std::get<ShrinkAlgorithm*>(key.field) == key.shrinkQuality ? "1" : "0";
    default: return "";  // the kinds of whole settings are never a key's
    }
}

namespace {

// Every key once, bound to the field of `p`, with the load default taken from
// a fresh Settings.
std::map<std::string, SettingKey> AllKeys(Settings& p)
{
    std::vector<SettingKey> keys = KeyTable(p);
    Settings defaults;
    // Both tables come from the same rows in the same order, so index i means the same key in
    // each. Only text is taken from the defaults, as these pointers end with the local Settings.
    const std::vector<SettingKey> defaultKeys = KeyTable(defaults);
    std::map<std::string, SettingKey> byName;
    for (size_t i = 0; i < keys.size(); ++i) {
        // The default has to be set before the next line moves the entry into the map.
        keys[i].loadDefault = SettingValueText(defaultKeys[i]);
        byName.emplace(keys[i].key, std::move(keys[i]));
    }
    return byName;
}

// The named keys, then every key of the table the names lack, in table
// order: a new setting is stored at the end of the file.
std::vector<SettingKey> Pick(Settings& settings, std::vector<std::string> names, bool load)
{
    const std::map<std::string, SettingKey> all = AllKeys(settings);
    std::set<std::string> named(names.begin(), names.end());
    // A name is added only if the set did not hold it yet. Names that a list repeats on purpose
    // stay repeated, because the set only guards what is appended. A load leaves out SavedFloat
    // rows here, but would not drop one that its own list named.
    for (const SettingDef& def : SettingDefs())
        for (const std::string& key : SettingKeyNames(def))
            if ((!load || def.kind != Kind::SavedFloat) && named.insert(key).second) names.push_back(key);
    std::vector<SettingKey> picked;
    picked.reserve(names.size());
    // A listed name that no table row produces makes at() throw std::out_of_range, so renaming a
    // field means changing these lists too. The copies still point into the same Settings.
    for (const auto& name : names) picked.push_back(all.at(name));
    return picked;
}

void AddCustomButtonKeys(std::vector<std::string>& names)
{
    // The label of the last button comes at the very end; LoadXML waits for that key to show the
    // labels, so all of them must have been read by then.
    for (int n = 1; n <= Settings::CustomButtonCount; ++n) {
        names.push_back(CustomTextKey(n));
        names.push_back(CustomLabelKey(n));
    }
}

const std::vector<std::string> RaftKeys = {
    "RaftSize", "RaftBaseLayerCount", "RaftMaterialPrDistanceRatio", "RaftRotation",
    "RaftBaseDistance", "RaftBaseThickness", "RaftBaseTemperature", "RaftInterfaceLayerCount",
    "RaftInterfaceMaterialPrDistanceRatio", "RaftRotationPrLayer", "RaftInterfaceDistance",
    "RaftInterfaceThickness", "RaftInterfaceTemperature",
};
const std::vector<std::string> DisplaySwitchKeys = {
    "DisplayEndpoints", "DisplayNormals", "DisplayWireframe", "DisplayWireframeShaded",
    "DisplayPolygons", "DisplayAllLayers", "DisplayinFill", "DisplayDebuginFill", "DisplayDebug",
    "DisplayCuttingPlane", "DrawVertexNumbers", "DrawLineNumbers",
};
const std::vector<std::string> ColourKeys = {
    "PolygonVal", "PolygonSat", "PolygonHue", "WireframeVal", "WireframeSat", "WireframeHue",
    "NormalsSat", "NormalsVal", "NormalsHue", "EndpointsSat", "EndpointsVal", "EndpointsHue",
    "GCodeExtrudeHue", "GCodeExtrudeSat", "GCodeExtrudeVal", "GCodeMoveHue", "GCodeMoveSat",
    "GCodeMoveVal",
};
// ApronInfillDistance is listed here and again near the end of the save order, which makes it one
// of the keys written twice.
const std::vector<std::string> ApronValueKeys = {
    "ApronSize", "ApronHeight", "ApronCoverageX", "ApronCoverageY", "ApronDistanceToObject",
    "ApronInfillDistance",
};

void Append(std::vector<std::string>& names, const std::vector<std::string>& more)
{
    names.insert(names.end(), more.begin(), more.end());
}

}  // namespace

std::vector<SettingKey> SettingKeysInSaveOrder(Settings& settings)
{
    std::vector<std::string> names = RaftKeys;
    Append(names, {"GCodeStartText", "GCodeLayerText", "GCodeEndText", "m_sPortName", "ValidateConnection"});
    AddCustomButtonKeys(names);
    // extrusionFactor appears twice in this list; both entries point to the same field and so give
    // the same value.
    Append(names, {
        "m_iSerialSpeed", "GCodeDrawStart", "GCodeDrawEnd", "ShellOnly", "ShellCount",
        "MinPrintSpeedXY", "MaxPrintSpeedXY", "MinPrintSpeedZ", "MaxPrintSpeedZ",
        "DistanceToReachFullSpeed", "extrusionFactor", "EnableAcceleration", "UseIncrementalEcode",
        "Use3DGcode", "EnableAntiooze", "AntioozeDistance", "AntioozeSpeed", "FanThreshold",
        "FileLogginEnabled", "TempReadingEnabled", "ClearLogfilesWhenPrintStarts",
        "m_fVolume.x", "m_fVolume.y", "m_fVolume.z", "PrintMargin.x", "PrintMargin.y", "PrintMargin.z",
        "extrusionFactor", "ExtrudedMaterialWidth", "LayerThickness", "InfillMultiplier",
        "InfillDistance", "InfillRotation", "InfillRotationPrLayer", "AltInfillDistance",
        "AltInfillLayers", "PolygonOpasity", "CuttingPlaneValue", "Examine",
    });
    Append(names, DisplaySwitchKeys);
    Append(names, ColourKeys);
    Append(names, {"Highlight", "NormalsLength", "EndPointSize", "TempUpdateSpeed", "DisplayGCode",
                   "LuminanceShowsSpeed", "RaftEnable", "ApronEnable", "ApronPreview"});
    Append(names, ApronValueKeys);
    Append(names, {"ShrinkFast", "ShrinkNice", "ShrinkMerrow", "Optimization", "ReceivingBufferSize",
                   "ReceivingBufferBytes", "ApronInfillDistance", "STLPath", "RFOPath", "GCodePath", "SettingsPath"});
    return Pick(settings, std::move(names), false);
}

// LoadXML builds this list for two Settings and pairs them by index, so the order must depend on
// the names and the table alone, not on the values.
std::vector<SettingKey> SettingKeysInLoadOrder(Settings& settings)
{
    std::vector<std::string> names = RaftKeys;
    names.push_back("GCodeStartText");
    AddCustomButtonKeys(names);
    Append(names, {
        "GCodeLayerText", "GCodeEndText", "m_sPortName", "ValidateConnection", "STLPath", "RFOPath",
        "GCodePath", "SettingsPath", "m_iSerialSpeed", "GCodeDrawStart", "GCodeDrawEnd",
        "MinPrintSpeedXY", "MaxPrintSpeedXY", "MinPrintSpeedZ", "MaxPrintSpeedZ", "EnableAntiooze",
        "AntioozeDistance", "AntioozeSpeed", "FanThreshold", "DistanceToReachFullSpeed",
        "extrusionFactor", "m_fVolume.x", "m_fVolume.y", "m_fVolume.z", "PrintMargin.x",
        "PrintMargin.y", "PrintMargin.z", "ExtrudedMaterialWidth", "LayerThickness",
        "CuttingPlaneValue", "InfillMultiplier", "InfillDistance", "InfillRotation",
        "InfillRotationPrLayer", "AltInfillDistance", "AltInfillLayers", "Optimization",
        "ReceivingBufferSize", "ReceivingBufferBytes", "ShellOnly", "ShellCount", "EnableAcceleration",
        "UseIncrementalEcode", "Use3DGcode", "FileLogginEnabled", "TempReadingEnabled",
        "ClearLogfilesWhenPrintStarts", "ValidateConnection",
    });
    Append(names, DisplaySwitchKeys);
    Append(names, ColourKeys);
    Append(names, {"Highlight", "NormalsLength", "EndPointSize", "TempUpdateSpeed", "DisplayGCode",
                   "LuminanceShowsSpeed", "RaftEnable", "ApronEnable", "ApronPreview"});
    Append(names, ApronValueKeys);
    // The order matters when a file sets several flags: with ShrinkFast and ShrinkMerrow both 1,
    // ShrinkMerrow is read later and wins.
    Append(names, {"ShrinkFast", "ShrinkNice", "ShrinkMerrow"});
    return Pick(settings, std::move(names), true);
}

const std::vector<SettingDef>& SettingDefs()
{
    // Built at the first call and kept for the whole run, so the row pointers that FindSettingDef
    // returns stay valid.
    static const std::vector<SettingDef> defs = MakeDefs();
    return defs;
}

const SettingDef* FindSettingDef(const SettingMember& member)
{
    // Variants compare their alternative first and then the member pointer, so fields of different
    // types never match.
    for (const SettingDef& def : SettingDefs())
        if (def.member == member) return &def;
    return nullptr;
}

// AddKeys indexes into this result, so the order of the names has to follow the axes, buttons and
// algorithms they are bound to.
std::vector<std::string> SettingKeyNames(const SettingDef& def)
{
    switch (def.kind) {
    case Kind::NoKey: return {};
    case Kind::ShrinkFlags: return {std::begin(kShrinkFlagKeys), std::end(kShrinkFlagKeys)};
    case Kind::Vector: {
        const std::string field = def.field;
        // PlaceProblem in the load takes the axis from the last letter of the key, as in
        // "PrintMargin.y" for axis 1, so the suffix must stay a single x, y or z.
        return {field + ".x", field + ".y", field + ".z"};
    }
    case Kind::ButtonTexts:
    case Kind::ButtonLabels: {
        std::vector<std::string> names;
        for (int n = 1; n <= CustomButtonCount; ++n)
            names.push_back(def.kind == Kind::ButtonTexts ? CustomTextKey(n) : CustomLabelKey(n));
        return names;
    }
    default: return {def.field};
    }
}

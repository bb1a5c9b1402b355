#include "process/SettingsKeys.h"

#include <cstdio>
#include <map>

#include "process/Settings.h"
#include "xml/XmlNumbers.h"

namespace {

using Kind = SettingKind;

std::string CustomTextKey(int n) { return "CustomButton" + std::to_string(n) + "Text"; }
std::string CustomLabelKey(int n) { return "CustomButton" + std::to_string(n) + "Label"; }

// Every key once, bound to the field of `p`.
std::vector<SettingKey> KeyTable(Settings& p)
{
    std::vector<SettingKey> keys = {
        {"RaftSize", Kind::Float, &p.RaftSize},
        {"RaftBaseLayerCount", Kind::Int, &p.RaftBaseLayerCount},
        {"RaftMaterialPrDistanceRatio", Kind::Float, &p.RaftMaterialPrDistanceRatio},
        {"RaftRotation", Kind::Float, &p.RaftRotation},
        {"RaftBaseDistance", Kind::Float, &p.RaftBaseDistance},
        {"RaftBaseThickness", Kind::Float, &p.RaftBaseThickness},
        {"RaftBaseTemperature", Kind::Float, &p.RaftBaseTemperature},
        {"RaftInterfaceLayerCount", Kind::Int, &p.RaftInterfaceLayerCount},
        {"RaftInterfaceMaterialPrDistanceRatio", Kind::Float, &p.RaftInterfaceMaterialPrDistanceRatio},
        {"RaftRotationPrLayer", Kind::Float, &p.RaftRotationPrLayer},
        {"RaftInterfaceDistance", Kind::Float, &p.RaftInterfaceDistance},
        {"RaftInterfaceThickness", Kind::Float, &p.RaftInterfaceThickness},
        {"RaftInterfaceTemperature", Kind::Float, &p.RaftInterfaceTemperature},
        {"GCodeStartText", Kind::Text, &p.GCodeStartText},
        {"GCodeLayerText", Kind::Text, &p.GCodeLayerText},
        {"GCodeEndText", Kind::Text, &p.GCodeEndText},
        {"m_sPortName", Kind::Text, &p.m_sPortName},
        {"ValidateConnection", Kind::BoolAsInt, &p.ValidateConnection},
        {"m_iSerialSpeed", Kind::Int, &p.m_iSerialSpeed},
        {"GCodeDrawStart", Kind::Float, &p.GCodeDrawStart},
        {"GCodeDrawEnd", Kind::Float, &p.GCodeDrawEnd},
        {"ShellOnly", Kind::BoolReadAsFloat, &p.ShellOnly},
        {"ShellCount", Kind::IntReadAsFloat, &p.ShellCount},
        {"MinPrintSpeedXY", Kind::Float, &p.MinPrintSpeedXY},
        {"MaxPrintSpeedXY", Kind::Float, &p.MaxPrintSpeedXY},
        {"MinPrintSpeedZ", Kind::Float, &p.MinPrintSpeedZ},
        {"MaxPrintSpeedZ", Kind::Float, &p.MaxPrintSpeedZ},
        {"DistanceToReachFullSpeed", Kind::Float, &p.DistanceToReachFullSpeed},
        {"extrusionFactor", Kind::Float, &p.extrusionFactor},
        {"EnableAcceleration", Kind::BoolAsInt, &p.EnableAcceleration},
        {"UseIncrementalEcode", Kind::BoolAsInt, &p.UseIncrementalEcode},
        {"Use3DGcode", Kind::BoolAsInt, &p.Use3DGcode},
        {"EnableAntiooze", Kind::BoolAsInt, &p.EnableAntiooze},
        {"AntioozeDistance", Kind::Float, &p.AntioozeDistance},
        {"AntioozeSpeed", Kind::Float, &p.AntioozeSpeed},
        {"FanThreshold", Kind::Float, &p.FanThreshold},
        {"FileLogginEnabled", Kind::BoolAsInt, &p.FileLogginEnabled},
        {"TempReadingEnabled", Kind::BoolAsInt, &p.TempReadingEnabled},
        {"ClearLogfilesWhenPrintStarts", Kind::BoolAsInt, &p.ClearLogfilesWhenPrintStarts},
        {"m_fVolume.x", Kind::Float, &p.m_fVolume.x},
        {"m_fVolume.y", Kind::Float, &p.m_fVolume.y},
        {"m_fVolume.z", Kind::Float, &p.m_fVolume.z},
        {"PrintMargin.x", Kind::Float, &p.PrintMargin.x},
        {"PrintMargin.y", Kind::Float, &p.PrintMargin.y},
        {"PrintMargin.z", Kind::Float, &p.PrintMargin.z},
        {"ExtrudedMaterialWidth", Kind::Float, &p.ExtrudedMaterialWidth},
        {"LayerThickness", Kind::Float, &p.LayerThickness},
        {"InfillMultiplier", Kind::Float, &p.InfillMultiplier},
        {"InfillDistance", Kind::Float, &p.InfillDistance},
        {"InfillRotation", Kind::Float, &p.InfillRotation},
        {"InfillRotationPrLayer", Kind::Float, &p.InfillRotationPrLayer},
        {"AltInfillDistance", Kind::Float, &p.AltInfillDistance},
        {"AltInfillLayers", Kind::Text, &p.AltInfillLayers},
        {"PolygonOpasity", Kind::Float, &p.PolygonOpasity},
        {"CuttingPlaneValue", Kind::Float, &p.CuttingPlaneValue},
        {"Examine", Kind::Float, &p.Examine},
        {"DisplayEndpoints", Kind::BoolAsInt, &p.DisplayEndpoints},
        {"DisplayNormals", Kind::BoolAsInt, &p.DisplayNormals},
        {"DisplayWireframe", Kind::BoolAsInt, &p.DisplayWireframe},
        {"DisplayWireframeShaded", Kind::BoolAsInt, &p.DisplayWireframeShaded},
        {"DisplayPolygons", Kind::BoolAsInt, &p.DisplayPolygons},
        {"DisplayAllLayers", Kind::BoolAsInt, &p.DisplayAllLayers},
        {"DisplayinFill", Kind::BoolAsInt, &p.DisplayinFill},
        {"DisplayDebuginFill", Kind::BoolAsInt, &p.DisplayDebuginFill},
        {"DisplayDebug", Kind::BoolAsInt, &p.DisplayDebug},
        {"DisplayCuttingPlane", Kind::BoolAsInt, &p.DisplayCuttingPlane},
        {"DrawVertexNumbers", Kind::BoolAsInt, &p.DrawVertexNumbers},
        {"DrawLineNumbers", Kind::BoolAsInt, &p.DrawLineNumbers},
        {"PolygonVal", Kind::Float, &p.PolygonVal},
        {"PolygonSat", Kind::Float, &p.PolygonSat},
        {"PolygonHue", Kind::Float, &p.PolygonHue},
        {"WireframeVal", Kind::Float, &p.WireframeVal},
        {"WireframeSat", Kind::Float, &p.WireframeSat},
        {"WireframeHue", Kind::Float, &p.WireframeHue},
        {"NormalsSat", Kind::Float, &p.NormalsSat},
        {"NormalsVal", Kind::Float, &p.NormalsVal},
        {"NormalsHue", Kind::Float, &p.NormalsHue},
        {"EndpointsSat", Kind::Float, &p.EndpointsSat},
        {"EndpointsVal", Kind::Float, &p.EndpointsVal},
        {"EndpointsHue", Kind::Float, &p.EndpointsHue},
        {"GCodeExtrudeHue", Kind::Float, &p.GCodeExtrudeHue},
        {"GCodeExtrudeSat", Kind::Float, &p.GCodeExtrudeSat},
        {"GCodeExtrudeVal", Kind::Float, &p.GCodeExtrudeVal},
        {"GCodeMoveHue", Kind::Float, &p.GCodeMoveHue},
        {"GCodeMoveSat", Kind::Float, &p.GCodeMoveSat},
        {"GCodeMoveVal", Kind::Float, &p.GCodeMoveVal},
        {"Highlight", Kind::Float, &p.Highlight},
        {"NormalsLength", Kind::Float, &p.NormalsLength},
        {"EndPointSize", Kind::Float, &p.EndPointSize},
        {"TempUpdateSpeed", Kind::Float, &p.TempUpdateSpeed},
        {"DisplayGCode", Kind::BoolAsFloat, &p.DisplayGCode},
        {"LuminanceShowsSpeed", Kind::BoolAsFloat, &p.LuminanceShowsSpeed},
        {"RaftEnable", Kind::BoolAsFloat, &p.RaftEnable},
        {"ApronEnable", Kind::BoolAsFloat, &p.ApronEnable},
        {"ApronPreview", Kind::BoolAsFloat, &p.ApronPreview},
        {"ApronSize", Kind::Float, &p.ApronSize},
        {"ApronHeight", Kind::Float, &p.ApronHeight},
        {"ApronCoverageX", Kind::Float, &p.ApronCoverageX},
        {"ApronCoverageY", Kind::Float, &p.ApronCoverageY},
        {"ApronDistanceToObject", Kind::Float, &p.ApronDistanceToObject},
        {"ApronInfillDistance", Kind::Float, &p.ApronInfillDistance},
        {"ShrinkFast", Kind::ShrinkFlag, &p.ShrinkQuality, {}, 0},
        {"ShrinkNice", Kind::ShrinkFlag, &p.ShrinkQuality, {}, 1},
        {"ShrinkMerrow", Kind::ShrinkFlag, &p.ShrinkQuality, {}, 2},
        {"Optimization", Kind::Float, &p.Optimization},
        {"ReceivingBufferSize", Kind::Int, &p.ReceivingBufferSize},
        {"ReceivingBufferBytes", Kind::Int, &p.ReceivingBufferBytes},
        {"PrinterAcceleration", Kind::Float, &p.PrinterAcceleration},
        {"PrinterRetractAcceleration", Kind::Float, &p.PrinterRetractAcceleration},
        {"PrinterJerkXY", Kind::Float, &p.PrinterJerkXY},
        {"PrinterJerkZ", Kind::Float, &p.PrinterJerkZ},
        {"PrinterJerkE", Kind::Float, &p.PrinterJerkE},
        {"PrinterMaxAcceleration.x", Kind::Float, &p.PrinterMaxAccelerationX},
        {"PrinterMaxAcceleration.y", Kind::Float, &p.PrinterMaxAccelerationY},
        {"PrinterMaxAcceleration.z", Kind::Float, &p.PrinterMaxAccelerationZ},
        {"PrinterMaxAcceleration.e", Kind::Float, &p.PrinterMaxAccelerationE},
        {"PrinterMaxFeedRate.x", Kind::Float, &p.PrinterMaxFeedRateX},
        {"PrinterMaxFeedRate.y", Kind::Float, &p.PrinterMaxFeedRateY},
        {"PrinterMaxFeedRate.z", Kind::Float, &p.PrinterMaxFeedRateZ},
        {"PrinterMaxFeedRate.e", Kind::Float, &p.PrinterMaxFeedRateE},
        {"HotendHeatingRate", Kind::Float, &p.HotendHeatingRate},
        {"BedHeatingRate", Kind::Float, &p.BedHeatingRate},
        {"FilamentDiameter", Kind::Float, &p.FilamentDiameter},
        {"FilamentDensity", Kind::Float, &p.FilamentDensity},
        {"MinLayerTime", Kind::Float, &p.MinLayerTime},
        {"MergeSegmentsForLink", Kind::BoolAsInt, &p.MergeSegmentsForLink},
        {"STLPath", Kind::Text, &p.STLPath},
        {"RFOPath", Kind::Text, &p.RFOPath},
        {"GCodePath", Kind::Text, &p.GCodePath},
        {"SettingsPath", Kind::Text, &p.SettingsPath},
    };
    for (int i = 0; i < Settings::CustomButtonCount; ++i) {
        keys.push_back({CustomTextKey(i + 1), Kind::Text, &p.CustomButtonTexts[i]});
        keys.push_back({CustomLabelKey(i + 1), Kind::Text, &p.CustomButtonLabels[i]});
    }
    return keys;
}

// The shortest text that reads back as exactly this float.
std::string FloatText(float value)
{
    char text[32];
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (XmlLeadingFloat(text) == value) break;
    }
    return text;
}

// The text a file holding the key's current value would hold, in the form the
// key is read in.
std::string ValueText(const SettingKey& key)
{
    switch (key.kind) {
    case Kind::Float: return FloatText(*std::get<float*>(key.field));
    case Kind::Int:
    case Kind::IntReadAsFloat: return std::to_string(*std::get<int*>(key.field));
    case Kind::BoolAsInt:
    case Kind::BoolAsFloat:
    case Kind::BoolReadAsFloat: return *std::get<bool*>(key.field) ? "1" : "0";
    case Kind::Text: return *std::get<std::string*>(key.field);
    case Kind::ShrinkFlag: return *std::get<int*>(key.field) == key.shrinkQuality ? "1" : "0";
    }
    return "";
}

// Every key once, bound to the field of `p`, with the load default taken from
// a fresh Settings.
std::map<std::string, SettingKey> AllKeys(Settings& p)
{
    std::vector<SettingKey> keys = KeyTable(p);
    Settings defaults;
    const std::vector<SettingKey> defaultKeys = KeyTable(defaults);
    std::map<std::string, SettingKey> byName;
    for (size_t i = 0; i < keys.size(); ++i) {
        keys[i].loadDefault = ValueText(defaultKeys[i]);
        byName.emplace(keys[i].key, std::move(keys[i]));
    }
    return byName;
}

std::vector<SettingKey> Pick(const std::map<std::string, SettingKey>& all,
                             const std::vector<std::string>& names)
{
    std::vector<SettingKey> picked;
    picked.reserve(names.size());
    for (const auto& name : names) picked.push_back(all.at(name));
    return picked;
}

void AddCustomButtonKeys(std::vector<std::string>& names)
{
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
const std::vector<std::string> ApronValueKeys = {
    "ApronSize", "ApronHeight", "ApronCoverageX", "ApronCoverageY", "ApronDistanceToObject",
    "ApronInfillDistance",
};

const std::vector<std::string> TimeKeys = {
    "PrinterAcceleration", "PrinterRetractAcceleration", "PrinterJerkXY", "PrinterJerkZ", "PrinterJerkE",
    "PrinterMaxAcceleration.x", "PrinterMaxAcceleration.y", "PrinterMaxAcceleration.z",
    "PrinterMaxAcceleration.e", "PrinterMaxFeedRate.x", "PrinterMaxFeedRate.y", "PrinterMaxFeedRate.z",
    "PrinterMaxFeedRate.e", "HotendHeatingRate", "BedHeatingRate", "FilamentDiameter", "FilamentDensity",
    "MinLayerTime", "MergeSegmentsForLink",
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
    Append(names, TimeKeys);
    return Pick(AllKeys(settings), names);
}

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
    Append(names, {"ShrinkFast", "ShrinkNice", "ShrinkMerrow"});
    Append(names, TimeKeys);
    return Pick(AllKeys(settings), names);
}

#include "process/SettingsKeys.h"

#include <map>

#include "process/ProcessController.h"

namespace {

using Kind = SettingKind;

std::string CustomTextKey(int n) { return "CustomButton" + std::to_string(n) + "Text"; }
std::string CustomLabelKey(int n) { return "CustomButton" + std::to_string(n) + "Label"; }

// Every key once, bound to the field of `p`, with its load default.
std::map<std::string, SettingKey> AllKeys(ProcessController& p)
{
    std::vector<SettingKey> keys = {
        {"RaftSize", Kind::Float, &p.RaftSize, "1.33"},
        {"RaftBaseLayerCount", Kind::Int, &p.RaftBaseLayerCount, "1"},
        {"RaftMaterialPrDistanceRatio", Kind::Float, &p.RaftMaterialPrDistanceRatio, "1.7"},
        {"RaftRotation", Kind::Float, &p.RaftRotation, "90"},
        {"RaftBaseDistance", Kind::Float, &p.RaftBaseDistance, "2.5"},
        {"RaftBaseThickness", Kind::Float, &p.RaftBaseThickness, "1"},
        {"RaftBaseTemperature", Kind::Float, &p.RaftBaseTemperature, "190"},
        {"RaftInterfaceLayerCount", Kind::Int, &p.RaftInterfaceLayerCount, "2"},
        {"RaftInterfaceMaterialPrDistanceRatio", Kind::Float, &p.RaftInterfaceMaterialPrDistanceRatio, "1"},
        {"RaftRotationPrLayer", Kind::Float, &p.RaftRotationPrLayer, "90"},
        {"RaftInterfaceDistance", Kind::Float, &p.RaftInterfaceDistance, "2"},
        {"RaftInterfaceThickness", Kind::Float, &p.RaftInterfaceThickness, "1"},
        {"RaftInterfaceTemperature", Kind::Float, &p.RaftInterfaceTemperature, "190"},
        {"GCodeStartText", Kind::Text, &p.GCodeStartText, ProcessController::DefaultGCodeStartText()},
        {"GCodeLayerText", Kind::Text, &p.GCodeLayerText, ""},
        {"GCodeEndText", Kind::Text, &p.GCodeEndText, ProcessController::DefaultGCodeEndText()},
        {"m_sPortName", Kind::Text, &p.m_sPortName, ""},
        {"ValidateConnection", Kind::BoolAsInt, &p.ValidateConnection, "1"},
        {"m_iSerialSpeed", Kind::Int, &p.m_iSerialSpeed, "19200"},
        {"GCodeDrawStart", Kind::Float, &p.GCodeDrawStart, "0"},
        {"GCodeDrawEnd", Kind::Float, &p.GCodeDrawEnd, "1"},
        {"ShellOnly", Kind::BoolReadAsFloat, &p.ShellOnly, "0"},
        {"ShellCount", Kind::IntReadAsFloat, &p.ShellCount, "1"},
        {"MinPrintSpeedXY", Kind::Float, &p.MinPrintSpeedXY, "2300"},
        {"MaxPrintSpeedXY", Kind::Float, &p.MaxPrintSpeedXY, "2300"},
        {"MinPrintSpeedZ", Kind::Float, &p.MinPrintSpeedZ, "70"},
        {"MaxPrintSpeedZ", Kind::Float, &p.MaxPrintSpeedZ, "70"},
        {"DistanceToReachFullSpeed", Kind::Float, &p.DistanceToReachFullSpeed, "3"},
        {"extrusionFactor", Kind::Float, &p.extrusionFactor, "1"},
        {"EnableAcceleration", Kind::BoolAsInt, &p.EnableAcceleration, "0"},
        {"UseIncrementalEcode", Kind::BoolAsInt, &p.UseIncrementalEcode, "1"},
        {"Use3DGcode", Kind::BoolAsInt, &p.Use3DGcode, "0"},
        {"EnableAntiooze", Kind::BoolAsInt, &p.EnableAntiooze, "0"},
        {"AntioozeDistance", Kind::Float, &p.AntioozeDistance, "4.5"},
        {"AntioozeSpeed", Kind::Float, &p.AntioozeSpeed, "1000"},
        {"FanThreshold", Kind::Float, &p.FanThreshold, "-1"},
        {"FileLogginEnabled", Kind::BoolAsInt, &p.FileLogginEnabled, "1"},
        {"TempReadingEnabled", Kind::BoolAsInt, &p.TempReadingEnabled, "1"},
        {"ClearLogfilesWhenPrintStarts", Kind::BoolAsInt, &p.ClearLogfilesWhenPrintStarts, "1"},
        {"m_fVolume.x", Kind::Float, &p.m_fVolume.x, "200"},
        {"m_fVolume.y", Kind::Float, &p.m_fVolume.y, "200"},
        {"m_fVolume.z", Kind::Float, &p.m_fVolume.z, "140"},
        {"PrintMargin.x", Kind::Float, &p.PrintMargin.x, "10"},
        {"PrintMargin.y", Kind::Float, &p.PrintMargin.y, "10"},
        {"PrintMargin.z", Kind::Float, &p.PrintMargin.z, "0"},
        {"ExtrudedMaterialWidth", Kind::Float, &p.ExtrudedMaterialWidth, "0.7"},
        {"LayerThickness", Kind::Float, &p.LayerThickness, "0.4"},
        {"InfillMultiplier", Kind::Float, &p.InfillMultiplier, "1"},
        {"InfillDistance", Kind::Float, &p.InfillDistance, "2"},
        {"InfillRotation", Kind::Float, &p.InfillRotation, "45"},
        {"InfillRotationPrLayer", Kind::Float, &p.InfillRotationPrLayer, "90"},
        {"AltInfillDistance", Kind::Float, &p.AltInfillDistance, "2"},
        {"AltInfillLayers", Kind::Text, &p.AltInfillLayers, ""},
        {"PolygonOpasity", Kind::Float, &p.PolygonOpasity, "0.5"},
        {"CuttingPlaneValue", Kind::Float, &p.CuttingPlaneValue, "0.5"},
        {"Examine", Kind::Float, &p.Examine, "0.5"},
        {"DisplayEndpoints", Kind::BoolAsInt, &p.DisplayEndpoints, "0"},
        {"DisplayNormals", Kind::BoolAsInt, &p.DisplayNormals, "0"},
        {"DisplayWireframe", Kind::BoolAsInt, &p.DisplayWireframe, "0"},
        {"DisplayWireframeShaded", Kind::BoolAsInt, &p.DisplayWireframeShaded, "1"},
        {"DisplayPolygons", Kind::BoolAsInt, &p.DisplayPolygons, "1"},
        {"DisplayAllLayers", Kind::BoolAsInt, &p.DisplayAllLayers, "0"},
        {"DisplayinFill", Kind::BoolAsInt, &p.DisplayinFill, "1"},
        {"DisplayDebuginFill", Kind::BoolAsInt, &p.DisplayDebuginFill, "0"},
        {"DisplayDebug", Kind::BoolAsInt, &p.DisplayDebug, "0"},
        {"DisplayCuttingPlane", Kind::BoolAsInt, &p.DisplayCuttingPlane, "0"},
        {"DrawVertexNumbers", Kind::BoolAsInt, &p.DrawVertexNumbers, "0"},
        {"DrawLineNumbers", Kind::BoolAsInt, &p.DrawLineNumbers, "0"},
        {"PolygonVal", Kind::Float, &p.PolygonVal, "0.5"},
        {"PolygonSat", Kind::Float, &p.PolygonSat, "1"},
        {"PolygonHue", Kind::Float, &p.PolygonHue, "0.54"},
        {"WireframeVal", Kind::Float, &p.WireframeVal, "1"},
        {"WireframeSat", Kind::Float, &p.WireframeSat, "1"},
        {"WireframeHue", Kind::Float, &p.WireframeHue, "0.08"},
        {"NormalsSat", Kind::Float, &p.NormalsSat, "1"},
        {"NormalsVal", Kind::Float, &p.NormalsVal, "1"},
        {"NormalsHue", Kind::Float, &p.NormalsHue, "0.23"},
        {"EndpointsSat", Kind::Float, &p.EndpointsSat, "1"},
        {"EndpointsVal", Kind::Float, &p.EndpointsVal, "1"},
        {"EndpointsHue", Kind::Float, &p.EndpointsHue, "0.45"},
        {"GCodeExtrudeHue", Kind::Float, &p.GCodeExtrudeHue, "0.18"},
        {"GCodeExtrudeSat", Kind::Float, &p.GCodeExtrudeSat, "1"},
        {"GCodeExtrudeVal", Kind::Float, &p.GCodeExtrudeVal, "1"},
        {"GCodeMoveHue", Kind::Float, &p.GCodeMoveHue, "1"},
        {"GCodeMoveSat", Kind::Float, &p.GCodeMoveSat, "0.95"},
        {"GCodeMoveVal", Kind::Float, &p.GCodeMoveVal, "1"},
        {"Highlight", Kind::Float, &p.Highlight, "0.7"},
        {"NormalsLength", Kind::Float, &p.NormalsLength, "10"},
        {"EndPointSize", Kind::Float, &p.EndPointSize, "8"},
        {"TempUpdateSpeed", Kind::Float, &p.TempUpdateSpeed, "3"},
        {"DisplayGCode", Kind::BoolAsFloat, &p.DisplayGCode, "1"},
        {"LuminanceShowsSpeed", Kind::BoolAsFloat, &p.LuminanceShowsSpeed, "0"},
        {"RaftEnable", Kind::BoolAsFloat, &p.RaftEnable, "0"},
        {"ApronEnable", Kind::BoolAsFloat, &p.ApronEnable, "0"},
        {"ApronPreview", Kind::BoolAsFloat, &p.ApronPreview, "1"},
        {"ApronSize", Kind::Float, &p.ApronSize, "1.33"},
        {"ApronHeight", Kind::Float, &p.ApronHeight, "7"},
        {"ApronCoverageX", Kind::Float, &p.ApronCoverageX, "60"},
        {"ApronCoverageY", Kind::Float, &p.ApronCoverageY, "60"},
        {"ApronDistanceToObject", Kind::Float, &p.ApronDistanceToObject, "0.5"},
        {"ApronInfillDistance", Kind::Float, &p.ApronInfillDistance, "2"},
        {"ShrinkFast", Kind::ShrinkFlag, &p.ShrinkQuality, "1", 0},
        {"ShrinkNice", Kind::ShrinkFlag, &p.ShrinkQuality, "0", 1},
        {"ShrinkMerrow", Kind::ShrinkFlag, &p.ShrinkQuality, "0", 2},
        {"Optimization", Kind::Float, &p.Optimization, "0.05"},
        {"ReceivingBufferSize", Kind::Int, &p.ReceivingBufferSize, "4"},
        {"STLPath", Kind::Text, &p.STLPath, ""},
        {"RFOPath", Kind::Text, &p.RFOPath, ""},
        {"GCodePath", Kind::Text, &p.GCodePath, ""},
        {"SettingsPath", Kind::Text, &p.SettingsPath, ""},
    };
    for (int i = 0; i < ProcessController::CustomButtonCount; ++i) {
        keys.push_back({CustomTextKey(i + 1), Kind::Text, &p.CustomButtonTexts[i], ""});
        keys.push_back({CustomLabelKey(i + 1), Kind::Text, &p.CustomButtonLabels[i],
                        ProcessController::DefaultCustomButtonLabels()[i]});
    }
    std::map<std::string, SettingKey> byName;
    for (auto& key : keys) byName.emplace(key.key, std::move(key));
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
    for (int n = 1; n <= ProcessController::CustomButtonCount; ++n) {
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

void Append(std::vector<std::string>& names, const std::vector<std::string>& more)
{
    names.insert(names.end(), more.begin(), more.end());
}

}  // namespace

std::vector<SettingKey> SettingKeysInSaveOrder(ProcessController& settings)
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
                   "ApronInfillDistance", "STLPath", "RFOPath", "GCodePath", "SettingsPath"});
    return Pick(AllKeys(settings), names);
}

std::vector<SettingKey> SettingKeysInLoadOrder(ProcessController& settings)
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
        "ReceivingBufferSize", "ShellOnly", "ShellCount", "EnableAcceleration",
        "UseIncrementalEcode", "Use3DGcode", "FileLogginEnabled", "TempReadingEnabled",
        "ClearLogfilesWhenPrintStarts", "ValidateConnection",
    });
    Append(names, DisplaySwitchKeys);
    Append(names, ColourKeys);
    Append(names, {"Highlight", "NormalsLength", "EndPointSize", "TempUpdateSpeed", "DisplayGCode",
                   "LuminanceShowsSpeed", "RaftEnable", "ApronEnable", "ApronPreview"});
    Append(names, ApronValueKeys);
    Append(names, {"ShrinkFast", "ShrinkNice", "ShrinkMerrow"});
    return Pick(AllKeys(settings), names);
}

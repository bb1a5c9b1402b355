#include "process/StageSettings.h"

#include "process/AltInfillLayers.h"

EmissionSettings MakeEmissionSettings(const Settings& settings)
{
    EmissionSettings s;
    s.MinPrintSpeedXY = settings.MinPrintSpeedXY;
    s.MaxPrintSpeedXY = settings.MaxPrintSpeedXY;
    s.MinPrintSpeedZ = settings.MinPrintSpeedZ;
    s.DistanceToReachFullSpeed = settings.DistanceToReachFullSpeed;
    s.extrusionFactor = settings.extrusionFactor;
    s.InfillMultiplier = settings.InfillMultiplier;
    s.UseIncrementalEcode = settings.UseIncrementalEcode;
    s.Use3DGcode = settings.Use3DGcode;
    s.EnableAcceleration = settings.EnableAcceleration;
    return s;
}

LayerSlicingSettings MakeLayerSlicingSettings(const Settings& settings, int layerCount)
{
    LayerSlicingSettings s;
    s.Optimization = settings.Optimization;
    s.ShellOnly = settings.ShellOnly;
    s.ShrinkQuality = settings.ShrinkQuality;
    s.ExtrudedMaterialWidth = settings.ExtrudedMaterialWidth;
    s.ShellCount = settings.ShellCount;
    s.InfillDistance = settings.InfillDistance;
    s.AltInfillDistance = settings.AltInfillDistance;
    s.InfillRotation = settings.InfillRotation;
    s.InfillRotationPrLayer = settings.InfillRotationPrLayer;
    s.altInfillLayers = ParseAltInfillLayers(settings.AltInfillLayers, layerCount);
    s.SolidTopLayers = settings.SolidTopLayers;
    s.SolidBottomLayers = settings.SolidBottomLayers;
    s.SolidInfillDistance = settings.SolidInfillDistance;
    s.HoleCompensation = settings.HoleCompensation;
    return s;
}

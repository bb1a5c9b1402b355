/*
 * Converts the full settings into per-stage values, the slicing ones completed with the layer
 * count.
 */
#include "process/StageSettings.h"

#include "process/AltInfillLayers.h"

EmissionSettings MakeEmissionSettings(const Settings& settings)
{
    return EmissionSettings(settings);
}

LayerSlicingSettings MakeLayerSlicingSettings(const Settings& settings, int layerCount)
{
    LayerSlicingSettings s(settings);
    // Filled in separately because the conversion above is not given layerCount.
    s.altInfillLayers = ParseAltInfillLayers(settings.AltInfillLayers, layerCount);
    return s;
}

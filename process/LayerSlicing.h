#pragma once
#include <string>
#include <vector>

#include "geometry/Vector2f.h"
#include "slicer/CuttingPlane.h"

class TriangleHeightIndex;
class SkinLayers;

// How one layer of one model becomes outlines, shells and infill. Plain values
// taken from the settings once per conversion (MakeLayerSlicingSettings), so
// layers can be prepared on several threads at once.
struct LayerSlicingSettings {
    float Optimization;
    bool ShellOnly;
    int ShrinkQuality;  // 0 fast, 1 Nice, 2 Merrow
    float ExtrudedMaterialWidth;
    int ShellCount;
    float InfillDistance;
    float AltInfillDistance;
    float InfillRotation;
    float InfillRotationPrLayer;
    std::vector<int> altInfillLayers;
    int SolidTopLayers = 0;
    int SolidBottomLayers = 0;
    float SolidInfillDistance = 0.7f;
    float HoleCompensation = 0;
};

// One layer of one model, ready for emission.
struct PreparedLayer {
    CuttingPlane plane;
    std::vector<Vector2f> infill;  // pairs of points
    std::string diagnostics;       // what slicing it wrote, to be passed on in layer order
};

// Cuts the model at z and links the cut; while linking fails the cut is taken
// again 0.1 mm higher. Then the holes are compensated. What linking wrote
// goes to the diagnostics.
void CutAndLink(const TriangleHeightIndex& index, float z, const LayerSlicingSettings& settings,
                CuttingPlane& plane);

// Cuts and links the layer (or takes it from skins, which cut it ahead),
// then the shells, and the infill unless ShellOnly: with skins, the layer's
// part that the layers above and below leave uncovered is filled solid. The
// plane's Z is printZ (the height the layer is printed at, whatever the
// retries did).
void PrepareLayer(const TriangleHeightIndex& index, float z, float printZ, int layerNumber,
                  const LayerSlicingSettings& settings, PreparedLayer& out, SkinLayers* skins = nullptr,
                  size_t file = 0);

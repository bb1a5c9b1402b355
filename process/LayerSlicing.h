#pragma once
#include <string>
#include <vector>

#include "geometry/Vector2f.h"
#include "slicer/CuttingPlane.h"

class TriangleHeightIndex;

// How one layer of one model becomes outlines, shells and infill. Plain values
// taken from the settings once per conversion (MakeLayerSlicingSettings), so
// layers can be prepared on several threads at once.
struct LayerSlicingSettings {
    float Optimization;
    bool ShellOnly;
    int ShrinkQuality;  // 0 fast, 1 none, 2 Merrow
    float ExtrudedMaterialWidth;
    int ShellCount;
    float InfillDistance;
    float AltInfillDistance;
    float InfillRotation;
    float InfillRotationPrLayer;
    std::vector<int> altInfillLayers;
};

// One layer of one model, ready for emission.
struct PreparedLayer {
    CuttingPlane plane;
    std::vector<Vector2f> infill;  // pairs of points
    std::string diagnostics;       // what slicing it wrote, to be passed on in layer order
};

// Cuts the model at z and links the cut; while linking fails the cut is taken
// again 0.1 mm higher. Then shells and infill unless ShellOnly. The plane's Z
// is printZ (the height the layer is printed at, whatever the retries did).
void PrepareLayer(const TriangleHeightIndex& index, float z, float printZ, int layerNumber,
                  const LayerSlicingSettings& settings, PreparedLayer& out);

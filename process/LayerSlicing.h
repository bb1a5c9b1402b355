#pragma once
#include <string>
#include <vector>

#include "common/SettingGroups.h"
#include "geometry/Vector2f.h"
#include "slicer/CuttingPlane.h"

class TriangleHeightIndex;

// How one layer of one model becomes outlines, shells and infill: the slicing
// settings, taken whole once per conversion (MakeLayerSlicingSettings), with
// the alternate-infill layers resolved, so layers can be prepared on several
// threads at once.
struct LayerSlicingSettings : SlicingSettings {
    LayerSlicingSettings() = default;
    explicit LayerSlicingSettings(const SlicingSettings& slicing) : SlicingSettings(slicing) {}
    std::vector<int> altInfillLayers;
};

// One layer of one model, ready for emission.
struct PreparedLayer {
    CuttingPlane plane;
    std::vector<Vector2f> infill;  // pairs of points
    std::string diagnostics;       // what slicing it wrote, to be passed on in layer order
};

// Cuts the model at z and links the cut; while linking fails the cut is taken
// again 0.1 mm higher. Then the shells, and the infill unless ShellOnly. The
// plane's Z is printZ (the height the layer is printed at, whatever the
// retries did).
void PrepareLayer(const TriangleHeightIndex& index, float z, float printZ, int layerNumber,
                  const LayerSlicingSettings& settings, PreparedLayer& out);

#pragma once
#include <string>
#include <vector>

#include "common/SettingGroups.h"
#include "geometry/Vector2f.h"
#include "slicer/CuttingPlane.h"

class TriangleHeightIndex;
class SkinLayers;
struct LayerCover;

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

// The three stages of a layer, each of its own so a test or a benchmark can
// run one alone.
//
// Slice: cuts the model at z and links the cut; while linking fails the cut
// is taken again 0.1 mm higher. The plane's Z is printZ (the height the layer
// is printed at, whatever the retries did).
void SliceLayer(const TriangleHeightIndex& index, float z, float printZ, float optimization, CuttingPlane& plane);
// Slice, then the holes grown (or shrunk) by HoleCompensation: the layer as
// the shells and the skins of its neighbours take it.
void SliceAndCompensate(const TriangleHeightIndex& index, float z, float printZ, const LayerSlicingSettings& settings,
                        CuttingPlane& plane);
// Shells: shrinks the linked outlines into ShellCount shells.
void MakeShells(const LayerSlicingSettings& settings, CuttingPlane& plane);
// Skins and infill: hatches the innermost shell at the layer's distance and
// angle (the alternate distance on the alternate layers), never outside the
// innermost printed shell; nothing when ShellOnly. With a cover, what the
// layers above and below leave uncovered is skin, filled solid.
void MakeInfill(const LayerSlicingSettings& settings, int layerNumber, CuttingPlane& plane,
                std::vector<Vector2f>& infill, const LayerCover* cover = nullptr);

// All three, with what they wrote kept in `out.diagnostics`. With skins, the
// layer was sliced ahead (by `skins`, as layer layerNumber of `file`) and is
// taken from there.
void PrepareLayer(const TriangleHeightIndex& index, float z, float printZ, int layerNumber,
                  const LayerSlicingSettings& settings, PreparedLayer& out, SkinLayers* skins = nullptr,
                  size_t file = 0);

#pragma once
#include <cstdint>
#include <string>

#include "geometry/StlModel.h"
#include "slicer/CuttingPlane.h"
#include "ui/draw/DrawList.h"
#include "ui/draw/DrawSettings.h"

// The layer preview: what the slicer makes of a model, one layer at the
// CuttingPlaneValue height or every layer at the conversion's heights, in
// model coordinates. Fast shrinking shows its rings in white, Merrow shrinking
// the outlines, shells and points of CuttingPlane::Draw; both add the infill
// in yellow when DisplayinFill is on (and the hatch hits as dark green points
// when DisplayDebuginFill is on). No shrinking shows nothing.
DrawList BuildLayerPreview(const StlModel& model, const DrawSettings& settings);

// The heights the preview cuts at, and the layer count its alternate-infill
// list is resolved for.
std::vector<float> PreviewHeights(const StlModel& model, const DrawSettings& settings);
int PreviewLayerCount(const StlModel& model, const DrawSettings& settings);

// One plane's outlines, shells, points and numbers (Merrow shrinking).
struct PlaneLabels {
    bool vertexNumbers = false, lineNumbers = false, polygonNumbers = false;
    bool polygonEdgeNumbers = false, polygonCornerNumbers = false;
};
void AddCuttingPlane(DrawList& list, const CuttingPlane& plane, const PlaneLabels& labels);
// A list of polygon trees as thick loops: first corner black, second white,
// the rest in `colour`.
void AddPolygonList(DrawList& list, const PolyLib::PolygonList& polygons, float z, const RGBA& colour);
// The nested levels below a polygon: holes in yellow shades, islands in green,
// each level c half as bright as the one above.
void AddPolygonTree(DrawList& list, const PolyLib::Polygon2f& polygon, float z, float c);

// Everything the preview reads: the model and the groups of settings the
// preview is made from. Two equal keys make the same picture.
struct PreviewKey {
    using Read = ComposedSettings<SlicingSettings, PreviewSettings>;
    uint64_t model = 0;
    Read read;
    bool operator==(const PreviewKey& o) const;
};
PreviewKey PreviewKeyOf(uint64_t modelHash, const DrawSettings& settings);

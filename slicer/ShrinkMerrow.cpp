#include "slicer/CuttingPlane.h"
#include "slicer/ShellLayers.h"
#include "slicer/ShrinkMaterial.h"

PolyLib::PolygonLayer CuttingPlane::ShrinkLayer(const PolyLib::PolygonLayer& layer, float x) const
{
    PolyLib::PolygonLayer shrunk;
    shrunk.Z = Z;
    for (const auto& polygon : layer.polygons) {
        PolyLib::PolygonList unused;
        PolyLib::Shrink(*polygon, x, unused, shrunk.polygons);
    }
    return shrunk;
}

void CuttingPlane::ShrinkMerrow(float extrudedMaterialWidth, int shellCount)
{
    shells.push_back(OutlineLayer(*this));

    LayerMaterial material(polygons, vertices);
    shells.push_back(ShrinkLayer(shells.back(), extrudedMaterialWidth * 0.5f));
    material.Trim(shells.back().polygons);
    // Once a layer has shrunk to nothing, every further one is empty as well:
    // one empty layer prints and bounds exactly what any number of them would,
    // and a huge shell count from a settings file then costs nothing.
    for (int s = 0; s < shellCount && !shells.back().polygons.empty(); ++s) {
        shells.push_back(ShrinkLayer(shells.back(), extrudedMaterialWidth));
        material.Trim(shells.back().polygons);
    }

    AppendBoundary(shells.back(), offsetPolygons, offsetVertices);
}

#include "process/LayerSlicing.h"

#include <algorithm>
#include <cmath>

#include "common/Diagnostics.h"
#include "slicer/TriangleHeightIndex.h"

void SliceLayer(const TriangleHeightIndex& index, float z, float printZ, float optimization, CuttingPlane& plane)
{
    std::vector<uint32_t> scratch;
    float cutZ = z;
    plane = CuttingPlane();
    index.Cut(cutZ, plane, scratch);
    while (!plane.LinkSegments(cutZ, optimization)) {
        const float higher = cutZ + 0.1f;
        if (!(higher > cutZ) || !std::isfinite(higher)) {
            // So high that 0.1 mm no longer changes the float: the cut never
            // gets past the fault. Print the layer as far as it linked.
            DiagPrintf("Layer at z=%g could not be linked; it is printed as far as it linked\n", z);
            break;
        }
        cutZ = higher;
        plane = CuttingPlane();
        index.Cut(cutZ, plane, scratch);
    }
    plane.Z = printZ;
}

void MakeShells(const LayerSlicingSettings& settings, CuttingPlane& plane)
{
    plane.ShrinkByQuality(settings.ShrinkQuality, settings.ExtrudedMaterialWidth, settings.ShellCount);
}

void MakeInfill(const LayerSlicingSettings& settings, int layerNumber, CuttingPlane& plane,
                std::vector<Vector2f>& infill)
{
    infill.clear();
    // Shell Only leaves out the infill; the shells are what it is for.
    if (settings.ShellOnly) return;
    const auto& alt = settings.altInfillLayers;
    const bool useAlt = std::find(alt.begin(), alt.end(), layerNumber) != alt.end();
    plane.CalcInFill(infill, layerNumber, useAlt ? settings.AltInfillDistance : settings.InfillDistance,
                     settings.InfillRotation, settings.InfillRotationPrLayer);
}

void PrepareLayer(const TriangleHeightIndex& index, float z, float printZ, int layerNumber,
                  const LayerSlicingSettings& settings, PreparedLayer& out)
{
    DiagCapture capture;
    SliceLayer(index, z, printZ, settings.Optimization, out.plane);
    MakeShells(settings, out.plane);
    MakeInfill(settings, layerNumber, out.plane, out.infill);
    out.diagnostics = capture.Text();
}

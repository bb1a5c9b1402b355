/*
 * Turns one model and one height into linked outlines, then shells and infill. Linking steers the
 * flow: a failed link moves the cut up and starts again with a new plane, and the later steps work
 * on whichever cut came last.
 */
#include "process/LayerSlicing.h"

#include <algorithm>
#include <cmath>

#include "common/Diagnostics.h"
#include "slicer/TriangleHeightIndex.h"

void PrepareLayer(const TriangleHeightIndex& index, float z, float printZ, int layerNumber,
                  const LayerSlicingSettings& settings, PreparedLayer& out)
{
    // Stands before the first cut so that the messages of cutting, linking and hatching can all be
    // handed over at the end.
    DiagCapture capture;
    std::vector<uint32_t> scratch;
    float cutZ = z;
    out.plane = CuttingPlane();
    index.Cut(cutZ, out.plane, scratch);
    while (!out.plane.LinkSegments(cutZ, settings.Optimization)) {
        const float higher = cutZ + 0.1f;
        if (!(higher > cutZ) || !std::isfinite(higher)) {
            // So high that 0.1 mm no longer changes the float: the cut never
            // gets past the fault. Print the layer as far as it linked.
            DiagPrintf("Layer at z=%g could not be linked; it is printed as far as it linked\n", z);
            break;
        }
        // Steps add up from the last try: a layer at 0.2 is cut at 0.3, then 0.4.
        cutZ = higher;
        out.plane = CuttingPlane();
        index.Cut(cutZ, out.plane, scratch);
    }
    // Set after the loop, since each retry replaces the whole plane and would lose it.
    out.plane.Z = printZ;

    out.infill.clear();
    if (!settings.ShellOnly) {
        out.plane.ShrinkByQuality(settings.ShrinkQuality, settings.ExtrudedMaterialWidth, settings.ShellCount);
        const auto& alt = settings.altInfillLayers;
        const bool useAlt = std::find(alt.begin(), alt.end(), layerNumber) != alt.end();
        out.plane.CalcInFill(out.infill, layerNumber,
                             useAlt ? settings.AltInfillDistance : settings.InfillDistance,
                             settings.InfillRotation, settings.InfillRotationPrLayer);
    }
    out.diagnostics = capture.Text();
}

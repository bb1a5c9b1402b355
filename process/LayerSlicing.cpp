#include "process/LayerSlicing.h"

#include <algorithm>
#include <cmath>

#include "common/Diagnostics.h"
#include "process/SkinLayers.h"
#include "slicer/HoleCompensation.h"
#include "slicer/LayerInfill.h"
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

void SliceAndCompensate(const TriangleHeightIndex& index, float z, float printZ, const LayerSlicingSettings& settings,
                        CuttingPlane& plane)
{
    SliceLayer(index, z, printZ, settings.Optimization, plane);
    if (settings.HoleCompensation != 0)
        CompensateHoles(plane, settings.HoleCompensation);
}

namespace {

// How deep below the outline the innermost printed shell runs: the fast
// shells' one ring, or the last of the offset shells (half a width when
// there are none: the inside then starts where the first would run).
float InnermostShellDepth(const LayerSlicingSettings& s)
{
    const float w = s.ExtrudedMaterialWidth;
    const int count = std::max(s.ShellCount, 0);
    if (s.ShrinkQuality == ShrinkAlgorithm::Fast)
        return float(count) * w * 0.5f;
    return count == 0 ? w * 0.5f : (float(count) - 0.5f) * w;
}

}  // namespace

void MakeShells(const LayerSlicingSettings& settings, CuttingPlane& plane)
{
    plane.ShrinkByQuality(settings.ShrinkQuality, settings.ExtrudedMaterialWidth, settings.ShellCount);
}

void MakeInfill(const LayerSlicingSettings& settings, int layerNumber, CuttingPlane& plane,
                std::vector<Vector2f>& infill, const LayerCover* cover)
{
    infill.clear();
    // Shell Only leaves out the infill; the shells are what it is for.
    if (settings.ShellOnly) return;
    const auto& alt = settings.altInfillLayers;
    const bool useAlt = std::find(alt.begin(), alt.end(), layerNumber) != alt.end();
    InfillHatching hatching;
    hatching.layerNumber = layerNumber;
    hatching.spacing = useAlt ? settings.AltInfillDistance : settings.InfillDistance;
    hatching.rotation = settings.InfillRotation;
    hatching.rotationPerLayer = settings.InfillRotationPrLayer;
    hatching.skinSpacing = settings.SolidInfillDistance;
    hatching.shellDepth = InnermostShellDepth(settings);
    // The offset shells clip their infill exactly already.
    hatching.guard = settings.ShrinkQuality == ShrinkAlgorithm::Fast || settings.ShrinkQuality == ShrinkAlgorithm::Merrow;
    // A shrink quality that makes no shells leaves no inside to fill, solid or not.
    const bool shells = settings.ShrinkQuality == ShrinkAlgorithm::Fast || settings.ShrinkQuality == ShrinkAlgorithm::Nice ||
                        settings.ShrinkQuality == ShrinkAlgorithm::Merrow;
    HatchLayer(plane, hatching, shells ? cover : nullptr, infill);
}

void PrepareLayer(const TriangleHeightIndex& index, float z, float printZ, int layerNumber,
                  const LayerSlicingSettings& settings, PreparedLayer& out, SkinLayers* skins, size_t file)
{
    DiagCapture capture;
    std::string sliced;
    if (skins != nullptr) {
        skins->TakePlane(file, size_t(layerNumber), out.plane, sliced);
        out.plane.Z = printZ;
    } else {
        SliceAndCompensate(index, z, printZ, settings, out.plane);
    }
    MakeShells(settings, out.plane);
    if (skins != nullptr) {
        const LayerCover cover = skins->CoverOf(file, size_t(layerNumber));
        MakeInfill(settings, layerNumber, out.plane, out.infill, &cover);
    } else {
        MakeInfill(settings, layerNumber, out.plane, out.infill);
    }
    out.diagnostics = sliced + capture.Text();
}

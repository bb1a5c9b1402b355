#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "process/LayerSlicing.h"
#include "slicer/ClipperPaths.h"
#include "slicer/LayerInfill.h"

class ProgressSink;
class TriangleHeightIndex;

// The layers of every file, cut and linked ahead of the shells when solid
// skins are asked for: a layer's skin is the part of it that the layers
// above and below do not all cover, so their material must be known first.
// Each plane is handed out once, to the thread that makes that layer's
// shells; the material of every layer stays for its neighbours.
class SkinLayers {
public:
    // Cuts and links every height of every index on up to `threads` threads.
    SkinLayers(const std::vector<std::unique_ptr<TriangleHeightIndex>>& indexes, const std::vector<float>& heights,
               const LayerSlicingSettings& settings, unsigned threads);

    // Moves the layer's plane to `plane`, with what cutting and linking it wrote.
    void TakePlane(size_t file, size_t layer, CuttingPlane& plane, std::string& diagnostics);
    // The layer's material and that of the SolidTopLayers layers above and
    // SolidBottomLayers layers below it, which must all cover it. Safe to
    // call for different layers side by side.
    LayerCover CoverOf(size_t file, size_t layer);

private:
    // A layer's material on the file's grid, made once, when first asked for
    // (before its plane is taken).
    const ClipperLib::Paths& Material(size_t file, size_t layer);

    struct File {
        ClipperGrid grid;
        std::vector<CuttingPlane> planes;
        std::vector<std::string> diagnostics;
        std::vector<ClipperLib::Paths> material;
        std::unique_ptr<std::once_flag[]> made;  // per layer: material made
    };
    std::vector<File> m_files;
    int m_top = 0, m_bottom = 0;
};

// The layers cut ahead when the settings ask for solid skins (null when they
// do not). With a progress sink, the window's events are handled while the
// layers are cut, so a long cut does not freeze it.
std::unique_ptr<SkinLayers> CutLayersAhead(const std::vector<std::unique_ptr<TriangleHeightIndex>>& indexes,
                                           const std::vector<float>& heights, const LayerSlicingSettings& settings,
                                           unsigned threads, ProgressSink* progress);

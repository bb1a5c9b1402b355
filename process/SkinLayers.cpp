#include "process/SkinLayers.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>

#include "common/Diagnostics.h"
#include "common/ParallelFor.h"
#include "common/Progress.h"
#include "slicer/TriangleHeightIndex.h"

namespace {
// How far a material corner may move when the regions are thinned out, in mm.
constexpr double kCoverTolerance = 0.05;
}  // namespace

SkinLayers::SkinLayers(const std::vector<std::unique_ptr<TriangleHeightIndex>>& indexes,
                       const std::vector<float>& heights, const LayerSlicingSettings& settings, unsigned threads)
    : m_files(indexes.size()), m_top(std::max(settings.SolidTopLayers, 0)),
      m_bottom(std::max(settings.SolidBottomLayers, 0))
{
    const size_t layers = heights.size();
    for (File& f : m_files) {
        f.planes.resize(layers);
        f.diagnostics.resize(layers);
        f.material.resize(layers);
    }
    ParallelFor(m_files.size() * layers, threads, [&](size_t k) {
        File& f = m_files[k / layers];
        const size_t layer = k % layers;
        DiagCapture capture;
        SliceAndCompensate(*indexes[k / layers], heights[layer], heights[layer], settings, f.planes[layer]);
        // Only linking looks points up; the layers wait here, so they wait light.
        f.planes[layer].pointLookup = PointLookup();
        f.diagnostics[layer] = capture.Text();
    });
    // One grid for all layers of a file, so their regions can be combined.
    for (File& f : m_files) {
        std::vector<Vector2f> corners;
        for (const CuttingPlane& plane : f.planes)
            for (const Vector2f& v : plane.vertices) {
                if (corners.empty()) {
                    corners = {v, v};
                    continue;
                }
                corners[0] = Vector2f(std::min(corners[0].x, v.x), std::min(corners[0].y, v.y));
                corners[1] = Vector2f(std::max(corners[1].x, v.x), std::max(corners[1].y, v.y));
            }
        f.grid = ClipperGrid::Around(corners);
    }
    for (File& f : m_files)
        f.made = std::make_unique<std::once_flag[]>(layers);
}

const ClipperLib::Paths& SkinLayers::Material(size_t file, size_t layer)
{
    // Made by the first layer that needs it, on that layer's thread: the
    // slicing goes on meanwhile instead of waiting for every layer's region.
    File& f = m_files[file];
    std::call_once(f.made[layer], [&] {
        f.material[layer] = MaterialRegion(f.grid, f.planes[layer].polygons, f.planes[layer].vertices);
        // Coarser for the skins' region arithmetic, which widens what it finds
        // by more than this; the lines are held to the exact outlines.
        ClipperLib::CleanPolygons(f.material[layer], kCoverTolerance * ClipperGrid::kUnitsPerMm);
    });
    return f.material[layer];
}

void SkinLayers::TakePlane(size_t file, size_t layer, CuttingPlane& plane, std::string& diagnostics)
{
    File& f = m_files[file];
    Material(file, layer);  // the plane's outlines leave with it
    plane = std::move(f.planes[layer]);
    f.planes[layer] = CuttingPlane();
    diagnostics = std::move(f.diagnostics[layer]);
}

LayerCover SkinLayers::CoverOf(size_t file, size_t layer)
{
    const File& f = m_files[file];
    LayerCover cover;
    cover.grid = &f.grid;
    cover.material = &Material(file, layer);
    const long count = long(f.material.size());
    const long first = long(layer) - m_bottom, last = long(layer) + m_top;
    cover.beyondThePart = first < 0 || last >= count;
    if (cover.beyondThePart)
        return cover;
    // A neighbour cut exactly like this layer covers all of its inside, and a
    // second copy of a neighbour covers nothing the first does not: neither
    // changes what is left uncovered, but each would cost the region
    // arithmetic every crossing of its outline with the others'.
    for (long n = first; n <= last; ++n) {
        const ClipperLib::Paths* neighbour = &Material(file, size_t(n));
        if (n == long(layer) || *neighbour == *cover.material)
            continue;
        if (std::none_of(cover.neighbours.begin(), cover.neighbours.end(),
                         [&](const ClipperLib::Paths* other) { return *other == *neighbour; }))
            cover.neighbours.push_back(neighbour);
    }
    return cover;
}

std::unique_ptr<SkinLayers> CutLayersAhead(const std::vector<std::unique_ptr<TriangleHeightIndex>>& indexes,
                                           const std::vector<float>& heights, const LayerSlicingSettings& settings,
                                           unsigned threads, ProgressSink* progress)
{
    if (settings.ShellOnly || (settings.SolidTopLayers <= 0 && settings.SolidBottomLayers <= 0))
        return nullptr;
    if (progress == nullptr)
        return std::make_unique<SkinLayers>(indexes, heights, settings, threads);
    auto cutting = std::async(std::launch::async, [&] {
        return std::make_unique<SkinLayers>(indexes, heights, settings, threads);
    });
    while (cutting.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        progress->HandlePendingEvents();
    return cutting.get();  // also passes on what the cutting threw
}

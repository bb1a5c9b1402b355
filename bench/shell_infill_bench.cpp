// How long shells and infill take, against cutting and linking the same layers.
//
//   shell_infill_bench [LAYER_MM] [MODEL...]
//       (defaults: 0.4, ultimaker_robot.stl armadillo.stl from ../shared/models;
//        a model given with a '/' is taken as a path)
//
// Settings as the defaults have them: extrusion width 0.7, one shell, infill
// 2 mm apart at 45 degrees turning 90 degrees per layer, linking tolerance 0.05.
// For each model, the median of five runs of:
//   cut + link     every layer cut through the height index and linked (the baseline)
//   ShrinkFast     one ring per outline at the shells' depth
//   ShrinkMerrow   the outline trees, the half-width layer and one shell
//   ShrinkNice     the same layers as exact offsets of the material
//   infill         the hatching inside each boundary (after each shrinking;
//                  clipped as a region after ShrinkNice)
// and each as a ratio to the baseline; ShrinkNice also as a ratio to
// ShrinkMerrow on the same layers.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BenchModels.h"
#include "BenchTiming.h"
#include "common/Diagnostics.h"
#include "geometry/StlModel.h"
#include "slicer/CuttingPlane.h"
#include "slicer/TriangleHeightIndex.h"

namespace {

const float kWidth = 0.7f, kOptimization = 0.05f, kInfillDistance = 2, kRotation = 45, kRotationPerLayer = 90;
const int kShellCount = 1, kRuns = 5;

struct Linked {
    std::vector<CuttingPlane> planes;
    double seconds = 0;
};

Linked CutAndLink(const StlModel& m, const std::vector<float>& heights)
{
    Linked result;
    result.seconds = MedianSeconds([&] {
        std::vector<CuttingPlane> planes(heights.size());
        TriangleHeightIndex index(m, Matrix4f::IDENTITY);
        std::vector<uint32_t> scratch;
        for (size_t i = 0; i < heights.size(); ++i) {
            index.Cut(heights[i], planes[i], scratch);
            DiagCapture quiet;
            planes[i].LinkSegments(heights[i], kOptimization);
        }
        result.planes = std::move(planes);
    }, kRuns);
    return result;
}

// Times shrink on fresh copies of the linked planes (made before the clock
// starts), then the infill on the shrunk planes of the last run.
// Returns the shrinking's time.
double BenchShrinking(const char* name, const std::vector<CuttingPlane>& linked, double baseline,
                      const std::function<void(CuttingPlane&)>& shrink)
{
    std::vector<std::vector<CuttingPlane>> copies(kRuns, linked);
    size_t rings = 0;
    int run = 0;
    double shrinkTime = MedianSeconds([&] {
        for (CuttingPlane& plane : copies[run++])
            shrink(plane);
    }, kRuns);
    for (const CuttingPlane& plane : copies[0])
        rings += plane.offsetPolygons.size();

    size_t points = 0;
    double infillTime = MedianSeconds([&] {
        points = 0;
        std::vector<Vector2f> infill;
        for (size_t i = 0; i < copies[0].size(); ++i) {
            infill.clear();
            copies[0][i].CalcInFill(infill, int(i), kInfillDistance, kRotation, kRotationPerLayer);
            points += infill.size();
        }
    }, kRuns);
    std::printf("  %-13s %9.2f ms  %6.3f x baseline   (%zu boundary rings)\n", name, shrinkTime * 1e3,
                shrinkTime / baseline, rings);
    std::printf("    + infill    %9.2f ms  %6.3f x baseline   (%zu segments)\n", infillTime * 1e3,
                infillTime / baseline, points / 2);
    return shrinkTime;
}

bool Bench(const std::string& path, float step)
{
    StlModel m;
    if (!ReadBenchModel(path, m))
        return false;
    const std::vector<float> heights = LayerHeights(m, step);

    Linked linked = CutAndLink(m, heights);
    std::printf("%s: %zu triangles, %zu layers of %g mm\n", path.c_str(), m.triangles.size(), heights.size(), step);
    std::printf("  cut + link    %9.2f ms  (baseline)\n", linked.seconds * 1e3);
    BenchShrinking("ShrinkFast", linked.planes, linked.seconds,
                   [](CuttingPlane& p) { p.ShrinkFast(kWidth * 0.5f, kShellCount); });
    const double merrow = BenchShrinking("ShrinkMerrow", linked.planes, linked.seconds,
                                         [](CuttingPlane& p) { p.ShrinkMerrow(kWidth, kShellCount); });
    const double nice = BenchShrinking("ShrinkNice", linked.planes, linked.seconds,
                                       [](CuttingPlane& p) { p.ShrinkNice(kWidth, kShellCount); });
    std::printf("  ShrinkNice    %6.3f x ShrinkMerrow\n", nice / merrow);
    return true;
}

}  // namespace

int main(int argc, char** argv) { return RunOverModels(argc, argv, Bench); }

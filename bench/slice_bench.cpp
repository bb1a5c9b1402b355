// How long cutting and linking every layer of a model takes.
//
//   slice_bench [LAYER_MM] [MODEL...]
//       (defaults: 0.4, ultimaker_robot.stl armadillo.stl from ../shared/models;
//        a model given with a '/' is taken as a path)
//
// For each model, the median of five runs of:
//   full cut      every layer cut by walking all triangles (the baseline)
//   index build   sorting the triangles into height bands, once per model
//   indexed cut   every layer cut through the index
//   link          every cut layer linked into polygons
// and the ratio full cut / (index build + indexed cut). The two cuts are
// compared layer by layer first; any difference is reported and fails the run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BenchModels.h"
#include "BenchTiming.h"
#include "common/Diagnostics.h"
#include "geometry/StlModel.h"
#include "slicer/CalcCuttingPlane.h"
#include "slicer/CuttingPlane.h"
#include "slicer/TriangleHeightIndex.h"

namespace {

bool SamePlanes(const CuttingPlane& a, const CuttingPlane& b)
{
    if (a.vertices.size() != b.vertices.size() || !(a.lines == b.lines)) return false;
    return a.vertices.empty() ||
           std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(Vector2f)) == 0;
}

bool Bench(const std::string& path, float step)
{
    StlModel m;
    if (!ReadBenchModel(path, m))
        return false;
    const std::vector<float> heights = LayerHeights(m, step);
    const Matrix4f& T = Matrix4f::IDENTITY;

    // Check first, so the timed runs below compare equal work.
    size_t segments = 0;
    {
        TriangleHeightIndex index(m, T);
        for (float z : heights) {
            CuttingPlane full, indexed;
            CalcCuttingPlane(m, z, full, T);
            index.Cut(z, indexed);
            if (!SamePlanes(full, indexed)) {
                std::printf("%s: indexed cut differs at z %g\n", path.c_str(), z);
                return false;
            }
            segments += full.lines.size();
        }
    }

    std::vector<CuttingPlane> planes(heights.size());
    double fullCut = MedianSeconds([&] {
        for (size_t i = 0; i < heights.size(); ++i) CalcCuttingPlane(m, heights[i], planes[i], T);
    });
    double build = MedianSeconds([&] { TriangleHeightIndex index(m, T); });
    TriangleHeightIndex index(m, T);
    std::vector<uint32_t> scratch;
    double indexedCut = MedianSeconds([&] {
        for (size_t i = 0; i < heights.size(); ++i) index.Cut(heights[i], planes[i], scratch);
    });

    // Linking adds bridges to a plane, so every run starts from fresh copies
    // of the cut planes, made before the clock starts.
    const int runs = 5;
    std::vector<std::vector<CuttingPlane>> copies(runs, planes);
    int run = 0, failed = 0;
    double link = MedianSeconds(
        [&] {
            failed = 0;
            std::vector<CuttingPlane>& fresh = copies[run++];
            for (size_t i = 0; i < heights.size(); ++i) {
                DiagCapture quiet;
                if (!fresh[i].LinkSegments(heights[i], 0.0f)) ++failed;
            }
        },
        runs);

    std::printf("%s: %zu triangles, %zu layers of %g mm, %zu segments, %zu index bands\n", path.c_str(),
                m.triangles.size(), heights.size(), step, segments, index.BandCount());
    std::printf("  full cut     %9.2f ms   (baseline)\n", fullCut * 1e3);
    std::printf("  index build  %9.2f ms\n", build * 1e3);
    std::printf("  indexed cut  %9.2f ms   full / (build + indexed) = %.1f x\n", indexedCut * 1e3,
                fullCut / (build + indexedCut));
    std::printf("  link         %9.2f ms   (%d layers failed)\n",
                link * 1e3, failed);
    std::printf("  cut + link   %9.2f ms with the index, %9.2f ms without\n",
                (build + indexedCut + link) * 1e3, (fullCut + link) * 1e3);
    return true;
}

}  // namespace

int main(int argc, char** argv) { return RunOverModels(argc, argv, Bench); }

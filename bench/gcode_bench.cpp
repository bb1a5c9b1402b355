// How fast a layer's segments are ordered and the program is written as text.
//
//   gcode_bench [MODEL.stl ...]   (default: ultimaker_robot.stl armadillo.stl
//                                  from the shared models)
//
// Per model, every layer at 0.4 mm is sliced as a conversion with the default
// settings does it: cut, linked, one shell by the fast shrinking, infill every
// 2 mm at 45 degrees turning 90 degrees a layer. Ordering with the grid index is timed against the
// plain nearest-point scan on the same layers in the same run, and the two
// orders are checked to be identical. The text of all layers is timed against
// a plain copy of the same number of bytes. Two synthetic cases follow: one
// layer of 100,000 random short segments (the plain scan on a 20,000-segment
// part of it, for the ratio) and a program of one million moves.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BenchModels.h"
#include "common/Diagnostics.h"
#include "gcode/EmitNearestFirst.h"
#include "gcode/EmissionSettings.h"
#include "gcode/EmissionState.h"
#include "gcode/LayerSegments.h"
#include "gcode/MakeGcode.h"
#include "gcode/MakeText.h"
#include "geometry/Matrix4f.h"
#include "geometry/StlModel.h"
#include "slicer/CalcCuttingPlane.h"
#include "slicer/CuttingPlane.h"

namespace {

double Seconds(const std::function<void()>& work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double BestOf(int runs, const std::function<void()>& work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, Seconds(work));
    return best;
}

struct Layer {
    CuttingPlane plane;
    std::vector<Vector2f> infill;
    float z = 0;
    size_t segments = 0;
};

// Every layer with its shell ring and infill, as the default settings make them.
std::vector<Layer> SliceLayers(const StlModel& model, float thickness)
{
    std::vector<Layer> layers;
    Matrix4f place = Matrix4f::IDENTITY;
    place.m[12] = 10;  // the default print margin
    place.m[13] = 10;
    DiagCapture quiet;  // linking failures are retried; their messages are not the point here
    for (float z = thickness * 0.5f + model.Min.z; z < model.Max.z; z += thickness) {
        Layer layer;
        layer.z = z;
        float cut = z;
        for (int retry = 0; retry < 20; ++retry, cut += 0.1f) {
            CalcCuttingPlane(model, cut, layer.plane, place);
            if (layer.plane.LinkSegments(cut, 0.05f))
                break;
        }
        layer.plane.ShrinkByQuality(ShrinkAlgorithm::Fast, 0.7f, 1);
        layer.plane.CalcInFill(layer.infill, static_cast<int>(layers.size()), 2.0f, 45.0f, 90.0f);
        LayerSegments segments = GatherLayerSegments(layer.plane, layer.infill, z);
        layer.segments = (segments.shells.size() + segments.infill.size()) / 2;
        layers.push_back(std::move(layer));
    }
    return layers;
}

double CopySeconds(size_t bytes)
{
    std::string source(bytes, 'G');
    for (size_t i = 0; i < bytes; i += 37)
        source[i] = '\n';
    return BestOf(3, [&] {
        std::string copy;
        copy.reserve(bytes);
        for (size_t at = 0; at < bytes; at += 4096)
            copy.append(source, at, std::min<size_t>(4096, bytes - at));
        if (copy.size() != bytes)
            std::printf("copy failed\n");
    });
}

void BenchModel(const std::string& path)
{
    StlModel model;
    if (!ReadBenchModel(path, model))
        return;
    std::vector<Layer> layers;
    double sliceSeconds = Seconds([&] { layers = SliceLayers(model, 0.4f); });
    size_t total = 0, largest = 0;
    std::vector<std::vector<Vector3f>> segments;
    for (const Layer& l : layers) {
        // One list, infill first, as the emission takes them with the default multiplier.
        LayerSegments s = GatherLayerSegments(l.plane, l.infill, l.z);
        s.infill.insert(s.infill.end(), s.shells.begin(), s.shells.end());
        segments.push_back(std::move(s.infill));
        total += l.segments;
        largest = std::max(largest, l.segments);
    }
    std::printf("%s: %zu triangles, %zu layers, %zu shell and infill segments (largest layer %zu); "
                "slicing %.3f s\n",
                path.c_str(), model.triangles.size(), layers.size(), total, largest, sliceSeconds);

    std::vector<std::vector<size_t>> indexed(segments.size()), plain(segments.size());
    double indexedSeconds = BestOf(3, [&] {
        for (size_t i = 0; i < segments.size(); ++i)
            indexed[i] = OrderNearestFirst(segments[i], {0, 0, layers[i].z}, true);
    });
    double plainSeconds = Seconds([&] {
        for (size_t i = 0; i < segments.size(); ++i)
            plain[i] = OrderNearestFirst(segments[i], {0, 0, layers[i].z}, false);
    });
    std::printf("  ordering: grid index %.4f s, plain scan %.4f s, plain / index = %.1f; orders %s\n",
                indexedSeconds, plainSeconds, plainSeconds / indexedSeconds,
                indexed == plain ? "identical" : "DIFFER");

    EmissionSettings settings;
    std::vector<Command> commands;
    double emitSeconds = BestOf(3, [&] {
        commands.clear();
        EmissionState state;
        for (const Layer& l : layers)
            MakeGcode(l.plane, l.infill, commands, l.z, settings, state);
    });
    std::string text;
    double textSeconds = BestOf(3, [&] {
        text.clear();
        std::vector<Command> copy = commands;
        MakeText(copy, text, "; start", "", "; end", GCodeTextOptions{});
    });
    double copySeconds = CopySeconds(text.size());
    std::printf("  emission of all layers %.4f s (%zu commands); text %.4f s for %zu lines, %zu bytes; "
                "plain copy of the bytes %.4f s, text / copy = %.0f\n",
                emitSeconds, commands.size(), textSeconds,
                static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), text.size(),
                copySeconds, textSeconds / copySeconds);
}

std::vector<Vector3f> RandomShortSegments(size_t count)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> where(0.0f, 200.0f), step(-3.0f, 3.0f);
    std::vector<Vector3f> points;
    for (size_t k = 0; k < count; ++k) {
        Vector3f a(where(rng), where(rng), 0.2f);
        points.push_back(a);
        points.emplace_back(a.x + step(rng), a.y + step(rng), 0.2f);
    }
    return points;
}

void BenchSyntheticLayer()
{
    std::vector<Vector3f> big = RandomShortSegments(100000);
    std::vector<size_t> order;
    double bigSeconds = BestOf(3, [&] { order = OrderNearestFirst(big, {0, 0, 0.2f}, true); });
    std::printf("synthetic layer of 100000 random segments (0..3 mm) in 200 x 200 mm: grid index %.4f s\n",
                bigSeconds);
    std::vector<Vector3f> part(big.begin(), big.begin() + 40000);
    std::vector<size_t> a, b;
    double indexSeconds = BestOf(3, [&] { a = OrderNearestFirst(part, {0, 0, 0.2f}, true); });
    double plainSeconds = Seconds([&] { b = OrderNearestFirst(part, {0, 0, 0.2f}, false); });
    std::printf("  its first 20000 segments: grid index %.4f s, plain scan %.4f s, plain / index = %.0f; "
                "orders %s\n",
                indexSeconds, plainSeconds, plainSeconds / indexSeconds, a == b ? "identical" : "DIFFER");
}

void BenchMillionLines()
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> where(0.0f, 200.0f);
    std::vector<Command> commands;
    float e = 0;
    for (int k = 0; k < 1000000; ++k) {
        e += 1.37f;
        commands.emplace_back(CommandKind::LinearMove, Vector3f(where(rng), where(rng), 0.4f), 2300, e);
    }
    std::string text;
    double textSeconds = BestOf(3, [&] {
        text.clear();
        text.shrink_to_fit();
        MakeText(commands, text, "; start", "", "; end", GCodeTextOptions{});
    });
    double copySeconds = CopySeconds(text.size());
    std::printf("synthetic program of 1000000 moves: text %.4f s, %zu bytes; plain copy %.4f s, "
                "text / copy = %.0f\n",
                textSeconds, text.size(), copySeconds, textSeconds / copySeconds);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> models;
    for (int i = 1; i < argc; ++i)
        models.push_back(argv[i]);
    if (models.empty()) {
        models.push_back(std::string(CORVANE_SHARED_MODELS) + "/ultimaker_robot.stl");
        models.push_back(std::string(CORVANE_SHARED_MODELS) + "/armadillo.stl");
    }
    for (const std::string& m : models)
        BenchModel(m);
    BenchSyntheticLayer();
    BenchMillionLines();
    return 0;
}

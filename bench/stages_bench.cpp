// How long each stage of a conversion takes on its own, on one thread.
//
//   stages_bench [LAYER_MM] [MODEL...]
//       (defaults: 0.4, ultimaker_robot.stl armadillo.stl from ../shared/models;
//        a model given with a '/' is taken as a path)
//
// For each model, the median of three runs of each stage over every layer,
// each stage fed the output of the one before:
//   place     the model placed on the bed and its height index built
//   slice     every layer cut and linked
//   shells    every layer's shells (fast shrinking, one shell), on a copy of the cut
//   infill    every layer's infill
//   emit      every layer gathered and emitted in order
//   text      the program written as text
#include <cstdio>
#include <string>
#include <vector>

#include "BenchModels.h"
#include "BenchTiming.h"
#include "common/Diagnostics.h"
#include "process/ConversionStages.h"
#include "process/StageSettings.h"

namespace {

bool Bench(const std::string& path, float step)
{
    RFO rfo;
    rfo.objects.emplace_back();
    rfo.objects[0].files.emplace_back();
    StlModel& model = rfo.objects[0].files[0].stl;
    if (!ReadBenchModel(path, model)) return false;
    DiagCapture quiet;  // what slicing says is not the figure

    Settings settings;
    settings.LayerThickness = step;
    const std::vector<float> heights = LayerHeights(model.Min.z, model.Max.z, step);
    const LayerSlicingSettings slicing = MakeLayerSlicingSettings(settings, int(heights.size()));

    PlacedProject project;
    const double place = MedianSeconds([&] { project = PlaceProject(rfo, settings.PrintMargin, 1); }, 3);
    std::vector<CuttingPlane> cut(heights.size()), shelled;
    const double slice = MedianSeconds([&] {
        for (size_t i = 0; i < heights.size(); ++i)
            SliceLayer(*project.indexes[0], heights[i], heights[i], slicing.Optimization, cut[i]);
    }, 3);
    const double shells = MedianSeconds([&] {
        shelled = cut;
        for (CuttingPlane& plane : shelled) MakeShells(slicing, plane);
    }, 3);
    std::vector<std::vector<Vector2f>> infill(heights.size());
    const double hatch = MedianSeconds([&] {
        for (size_t i = 0; i < heights.size(); ++i) MakeInfill(slicing, int(i), shelled[i], infill[i]);
    }, 3);
    std::vector<Command> emitted;
    const double emit = MedianSeconds([&] {
        EmissionState state;
        LayerEmitter emitter(EmissionSettings(settings), settings.FanThreshold, state);
        emitted.clear();
        for (size_t i = 0; i < heights.size(); ++i) {
            GatheredLayer layer{shelled[i].Z, GatherLayerSegments(shelled[i], infill[i], shelled[i].Z), {}};
            emitter.EmitLayer(&layer, 1, emitted);
        }
        emitter.Finish(emitted);
    }, 3);
    size_t bytes = 0;
    const double text = MedianSeconds([&] {
        std::vector<Command> ready = emitted;
        ProgramWriter writer(settings.GCodeStartText, settings.GCodeLayerText, TextOptionsOf(settings),
                             settings.m_fVolume, 1);
        writer.Write(ready);
        writer.Finish(settings.GCodeEndText);
        bytes = writer.TakeText().size();
    }, 3);
    std::printf("%s: %zu triangles, %zu layers, %zu commands, %zu bytes of text\n", path.c_str(),
                model.triangles.size(), heights.size(), emitted.size(), bytes);
    const struct { const char* name; double seconds; } stages[] = {
        {"place", place}, {"slice", slice}, {"shells", shells}, {"infill", hatch}, {"emit", emit}, {"text", text},
    };
    for (const auto& s : stages) std::printf("  %-7s %9.2f ms\n", s.name, s.seconds * 1e3);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    return RunOverModels(argc, argv, Bench);
}

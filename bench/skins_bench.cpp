// What solid skins cost a conversion: each model converted whole (read and
// placed once, then sliced, shelled, hatched, emitted and written) without
// skins and with 3 solid layers each way, with each shell algorithm, in the
// same run. Prints the median of seven conversions of each and their ratio.
// Then, on one thread (where the stages follow one another), where the time
// of one conversion of each goes: slicing with shells, infill and skins;
// ordering the moves; writing the text. The last two grow with the program,
// so they show how much of the ratio is the longer output itself. Last, on
// every thread, how long the thread that orders the moves spent doing so and
// waiting for sliced layers: its ordering is the one part that cannot go
// side by side.
//
//   skins_bench [LAYER_MM] [MODEL...]
//       (defaults: 0.4, ultimaker_robot.stl armadillo.stl from ../shared/models;
//        a model given with a '/' is taken as a path)
#include <chrono>
#include <cstdio>
#include <string>

#include "BenchModels.h"
#include "BenchTiming.h"
#include "common/Diagnostics.h"
#include "common/StageTimes.h"
#include "process/ProcessController.h"

namespace {

const int kRuns = 7;

double ConvertSeconds(ProcessController& p, int solid, size_t& lines)
{
    p.SolidTopLayers = p.SolidBottomLayers = solid;
    std::string text;
    const double seconds = MedianSeconds([&] {
        DiagCapture quiet;
        text.clear();
        p.ConvertToGCode(p.GCodeStartText, p.GCodeLayerText, text, p.GCodeEndText);
    }, kRuns);
    lines = 0;
    for (char c : text) lines += c == '\n';
    return seconds;
}

// The stage times of one conversion on `use` threads (the fastest of kRuns),
// and in `whole` all of its time, the layers cut ahead for skins included.
StageSeconds StagesOf(ProcessController& p, int solid, unsigned use, double& whole)
{
    p.SolidTopLayers = p.SolidBottomLayers = solid;
    const unsigned threads = p.conversionThreads;
    p.conversionThreads = use;
    StageSeconds best{};
    double bestTotal = 0;
    for (int run = 0; run < kRuns; ++run) {
        DiagCapture quiet;
        std::string text;
        ResetStageTimes();
        const auto start = std::chrono::steady_clock::now();
        p.ConvertToGCode(p.GCodeStartText, p.GCodeLayerText, text, p.GCodeEndText);
        const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const StageSeconds stages = StageTimesSoFar();
        if (run == 0 || total < bestTotal) {
            best = stages;
            bestTotal = total;
        }
    }
    p.conversionThreads = threads;
    whole = bestTotal;
    return best;
}

void PrintStages(const char* name, ProcessController& p)
{
    double plainAll = 0, skinsAll = 0;
    const StageSeconds plain = StagesOf(p, 0, 1, plainAll), skins = StagesOf(p, 3, 1, skinsAll);
    auto at = [](const StageSeconds& s, Stage stage) { return s[static_cast<size_t>(stage)]; };
    const double plainOut = at(plain, Stage::Emit) + at(plain, Stage::Text);
    const double skinsOut = at(skins, Stage::Emit) + at(skins, Stage::Text);
    std::printf("  %-7s one thread: all %.4f -> %.4f s (%.2fx); slice %.4f -> %.4f s, other %.4f -> %.4f s,"
                " emit+text %.4f -> %.4f s: the longer output alone %.2fx\n",
                name, plainAll, skinsAll, skinsAll / plainAll, at(plain, Stage::Slice), at(skins, Stage::Slice),
                plainAll - plainOut - at(plain, Stage::Slice), skinsAll - skinsOut - at(skins, Stage::Slice),
                plainOut, skinsOut, (plainAll - plainOut + skinsOut) / plainAll);
    const StageSeconds plainAllThreads = StagesOf(p, 0, 0, plainAll), skinsAllThreads = StagesOf(p, 3, 0, skinsAll);
    std::printf("  %-7s all threads: all %.4f -> %.4f s (%.2fx); ordering the moves %.4f -> %.4f s,"
                " waiting for layers %.4f -> %.4f s\n",
                name, plainAll, skinsAll, skinsAll / plainAll, at(plainAllThreads, Stage::Emit),
                at(skinsAllThreads, Stage::Emit), at(plainAllThreads, Stage::WaitSlice),
                at(skinsAllThreads, Stage::WaitSlice));
}

bool Bench(const std::string& path, float step)
{
    StlModel model;
    if (!ReadBenchModel(path, model))
        return false;
    ProcessController p;
    RFO_File file;
    file.stl = model;
    RFO_Object object;
    object.files.push_back(std::move(file));
    p.rfo.objects.push_back(std::move(object));
    p.CalcBoundingBoxAndCenter();
    p.LayerThickness = step;
    std::printf("%s, layers %.2f mm\n", path.c_str(), step);
    static const char* const names[3] = {"fast", "Nice", "Merrow"};
    for (int quality = 0; quality < 3; ++quality) {
        p.ShrinkQuality = ShrinkAlgorithm(quality);
        size_t plainLines = 0, skinLines = 0;
        const double plain = ConvertSeconds(p, 0, plainLines);
        const double skins = ConvertSeconds(p, 3, skinLines);
        std::printf("  %-7s 0/0 %8.4f s %8zu lines   3/3 %8.4f s %8zu lines   ratio %.2f\n", names[quality], plain,
                    plainLines, skins, skinLines, skins / plain);
    }
    for (int quality = 0; quality < 3; ++quality) {
        p.ShrinkQuality = ShrinkAlgorithm(quality);
        PrintStages(names[quality], p);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    return RunOverModels(argc, argv, Bench);
}

// What solid skins cost a conversion: each model converted whole (read and
// placed once, then sliced, shelled, hatched, emitted and written) without
// skins and with 3 solid layers each way, with each shell algorithm, in the
// same run. Prints the median of seven conversions of each and their ratio.
//
//   skins_bench [LAYER_MM] [MODEL...]
//       (defaults: 0.4, ultimaker_robot.stl armadillo.stl from ../shared/models;
//        a model given with a '/' is taken as a path)
#include <cstdio>
#include <string>

#include "BenchModels.h"
#include "BenchTiming.h"
#include "common/Diagnostics.h"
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
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    return RunOverModels(argc, argv, Bench);
}

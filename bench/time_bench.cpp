// How long the time estimate takes beside the conversion it follows.
//
//   time_bench [MODEL.stl ...]   (default: armadillo.stl from the shared models)
//
// Per model: the conversion with the default settings, on every thread the
// machine gives and on one, then the estimate of the program text it made
// (EstimateProgramTime, what the head-less run and the window do after each
// conversion). Median of 5 runs each, in the same run, and the ratio.
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "BenchTiming.h"
#include "app/AppController.h"
#include "process/MotionLimitsOf.h"

namespace {

bool BenchModel(const std::string& path)
{
    AppController app;
    if (!app.ReadStl(path)) {
        std::printf("%s: cannot read\n", path.c_str());
        return false;
    }
    const unsigned all = std::max(1u, std::thread::hardware_concurrency());
    double convert[2] = {0, 0};
    const unsigned threads[2] = {all, 1};
    for (int i = 0; i < 2; ++i) {
        app.process.conversionThreads = threads[i];
        convert[i] = MedianSeconds([&] { app.ConvertToGCode(); });
    }
    const std::string text = app.Result().Text();
    const MotionLimits limits = MotionLimitsOf(app.process);
    ProgramTime estimate;
    const double model = MedianSeconds([&] { estimate = EstimateProgramTime(text, limits); });
    std::printf("%s: %zu lines, %zu bytes; conversion %.1f ms on %u threads, %.1f ms on 1; estimate %.2f ms "
                "(%.3fx / %.3fx); estimated print time %s\n",
                path.c_str(), estimate.lineEnd.size(), text.size(), convert[0] * 1000, all, convert[1] * 1000,
                model * 1000, model / convert[0], model / convert[1], DurationText(estimate.seconds).c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> models(argv + 1, argv + argc);
    if (models.empty())
        models.push_back(std::string(CORVANE_SHARED_MODELS) + "/armadillo.stl");
    bool ok = true;
    for (const std::string& m : models)
        ok = BenchModel(m) && ok;
    return ok ? 0 : 1;
}

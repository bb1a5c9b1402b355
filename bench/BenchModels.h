#pragma once
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "geometry/StlModel.h"

// Reads a benchmark's model; says so on standard output when it cannot.
inline bool ReadBenchModel(const std::string& path, StlModel& model)
{
    if (model.Read(path))
        return true;
    std::printf("%s: cannot read\n", path.c_str());
    return false;
}

// The cutting heights of a model: from half a layer above its bottom, one
// layer apart, while below its top.
inline std::vector<float> LayerHeights(const StlModel& m, float step)
{
    std::vector<float> z;
    for (float h = m.Min.z + step / 2; h < m.Max.z; h += step)
        z.push_back(h);
    return z;
}

// The command line the slicing benchmarks share: [LAYER_MM] [MODEL...], with
// 0.4 and the two largest shared models as defaults; a model named without a
// '/' is taken from ../shared/models. Runs bench on each; the exit code is 0
// when every run succeeded.
inline int RunOverModels(int argc, char** argv, const std::function<bool(const std::string&, float)>& bench)
{
    const float step = argc > 1 ? std::strtof(argv[1], nullptr) : 0.4f;
    if (!(step > 0.01f)) {
        std::fprintf(stderr, "layer thickness must be above 0.01 mm\n");
        return 2;
    }
    std::vector<std::string> models(argv + (argc > 2 ? 2 : argc), argv + argc);
    if (models.empty())
        models = {"ultimaker_robot.stl", "armadillo.stl"};
    bool ok = true;
    for (const std::string& name : models)
        ok = bench(name.find('/') == std::string::npos ? std::string(CORVANE_SHARED_MODELS) + "/" + name : name,
                   step) && ok;
    return ok ? 0 : 1;
}

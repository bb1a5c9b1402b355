#include "app/Startup.h"

#include <cstdio>

#include "common/Alerts.h"
#include "geometry/StlModel.h"

namespace {
int RunHeadless(const CommandLineOptions& options)
{
    if (options.stl_input_file.empty())
        return kExitOk;
    StlModel model;
    if (!model.Read(options.stl_input_file) || model.triangles.empty()) {
        std::fprintf(stderr, "Error reading file: %s\n", options.stl_input_file.c_str());
        return kExitModelUnreadable;
    }
    std::printf("Read %zu triangles, %g x %g x %g mm\n", model.triangles.size(), model.Max.x,
                model.Max.y, model.Max.z);
    return kExitOk;
}
}  // namespace

int RunStartup(const CommandLineOptions& options)
{
    if (options.use_gui) {
        std::fprintf(stderr, "corvane: this build has no window yet; run it head-less with -t\n");
        return 1;
    }
    return RunHeadless(options);
}

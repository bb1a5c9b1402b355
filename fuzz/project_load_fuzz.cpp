// Feeds arbitrary bytes to the project loader as a file, writes the project
// that was read and loads that again: what was read must survive its own save.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>

#include "FuzzFile.h"
#include "common/Diagnostics.h"
#include "geometry/RFO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteFuzzFile("project", ".xml", data, size);
    if (path.empty())
        return 0;

    DiagCapture quiet;  // the loader reports what it skips
    RFO project;
    if (!project.Load(path))
        return 0;
    // A transform that was read holds finite numbers only.
    auto finite = [](const RFO_Transform3D& t) {
        for (float v : t.transform.m)
            if (!std::isfinite(v))
                return false;
        return true;
    };
    if (!finite(project.transform))
        __builtin_trap();
    for (const RFO_Object& object : project.objects) {
        if (!finite(object.transform))
            __builtin_trap();
        for (const RFO_File& file : object.files)
            if (!finite(file.transform))
                __builtin_trap();
    }
    const std::string again = "/tmp/corvane-project-fuzz-" + std::to_string(getpid()) + "-saved.xml";
    if (!project.Save(again))
        return 0;
    RFO reread;
    if (!reread.Load(again))
        __builtin_trap();
    if (reread.objects.size() != project.objects.size())
        __builtin_trap();
    for (size_t i = 0; i < project.objects.size(); ++i)
        if (reread.objects[i].files.size() != project.objects[i].files.size())
            __builtin_trap();
    return 0;
}

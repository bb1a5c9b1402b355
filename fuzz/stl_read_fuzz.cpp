// Feeds arbitrary bytes to the STL reader as a file, then cuts and links the
// result at a few heights, the way a conversion would.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "common/Diagnostics.h"
#include "geometry/StlModel.h"
#include "slicer/CalcCuttingPlane.h"
#include "slicer/CuttingPlane.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/corvane-stl-fuzz-" + std::to_string(getpid()) + ".stl";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    DiagCapture quiet;  // the reader's messages are expected here
    StlModel model;
    if (!model.Read(path))
        return 0;
    if (!model.triangles.empty() && model.Min.x != 0.0f && model.Min.x == model.Min.x)
        __builtin_trap();  // every successful read of facets lies at the origin
    for (float z : {0.1f, 0.5f, 2.0f}) {
        CuttingPlane plane;
        CalcCuttingPlane(model, z, plane, Matrix4f::IDENTITY);
        plane.LinkSegments(z, 0.05f);
    }
    return 0;
}

#include "geometry/StlModel.h"

#include <cmath>
#include <vector>

#include "common/ParallelFor.h"
#include "geometry/Rotation.h"
#include "geometry/Angles.h"

namespace {
// Below this many triangles a pass runs on one thread: starting threads
// would cost more than the pass.
constexpr size_t kMinTrianglesPerChunk = 8192;
}  // namespace

void StlModel::Widen(const Vector3f& v)
{
    if (v.x < Min.x) Min.x = v.x;
    if (v.y < Min.y) Min.y = v.y;
    if (v.z < Min.z) Min.z = v.z;
    if (v.x > Max.x) Max.x = v.x;
    if (v.y > Max.y) Max.y = v.y;
    if (v.z > Max.z) Max.z = v.z;
}

void StlModel::RotateObject(Vector3f axis, float angle)
{
    const Rotation rotation(axis, angle);
    Min = Vector3f(1e8f, 1e8f, 1e8f);
    Max = Vector3f(-1e8f, -1e8f, -1e8f);
    // Each slice of triangles widens a box of its own; the boxes are merged in
    // order, which gives exactly the box of one pass.
    const unsigned threads = HardwareThreads();
    const size_t chunks = ChunkCount(triangles.size(), threads, kMinTrianglesPerChunk);
    std::vector<StlModel> boxes(chunks);
    ParallelChunks(triangles.size(), threads, kMinTrianglesPerChunk, [&](size_t chunk, size_t begin, size_t end) {
        StlModel& box = boxes[chunk];
        box.Min = Min;
        box.Max = Max;
        for (size_t i = begin; i < end; ++i) {
            Triangle& t = triangles[i];
            t.N = rotation.Apply(t.N);
            t.V1 = rotation.Apply(t.V1);
            t.V2 = rotation.Apply(t.V2);
            t.V3 = rotation.Apply(t.V3);
            box.Widen(t.V1);
            box.Widen(t.V2);
            box.Widen(t.V3);
        }
    });
    for (const StlModel& box : boxes) {
        Widen(box.Min);
        Widen(box.Max);
    }
}

void StlModel::MoveToOrigin()
{
    const Vector3f d = -Min;
    ParallelChunks(triangles.size(), HardwareThreads(), kMinTrianglesPerChunk, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            Triangle& t = triangles[i];
            t.V1 += d;
            t.V2 += d;
            t.V3 += d;
        }
    });
    Max += d;
    Min += d;
    Center = (Min + Max) / 2.0f;
}

int StlModel::NormalAxis(const Vector3f& n)
{
    static const Vector3f kAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int j = 0; j < 3; ++j)
        if (!(n.cross(kAxes[j]).length() >= 0.1f))  // NaN counts as along, as it always has
            return j;
    return -1;
}

void StlModel::AutoRotate() { LayFlat(nullptr); }

void StlModel::LayFlat(const std::vector<AxisFacet>* axisFacets)
{
    float sums[6] = {0, 0, 0, 0, 0, 0};
    // Only faces on the outside of the box can carry the model.
    auto classify = [&](Triangle& t, int j) {
        if (std::fabs(Min[j] - t.V1[j]) < 1.1f || std::fabs(Max[j] - t.V1[j]) < 1.1f) {
            t.axis = 2 * j + (t.N[j] > 0 ? 1 : 0);
            return true;
        }
        return false;
    };
    auto area = [](const Triangle& t) { return (t.V2 - t.V1).cross(t.V3 - t.V1).length(); };

    if (axisFacets != nullptr) {
        // The reader found the facets with an axis normal and marked all
        // others as none; the areas are summed in mesh order as below.
        for (const AxisFacet& f : *axisFacets) {
            Triangle& t = triangles[f.index];
            if (classify(t, f.axis))
                sums[t.axis] += area(t);
        }
    } else {
        // Classes and areas are found side by side; the areas are then summed
        // in mesh order, so the float sums (and the face chosen) are exactly
        // those of one pass.
        std::vector<float> areas(triangles.size());
        ParallelChunks(triangles.size(), HardwareThreads(), kMinTrianglesPerChunk, [&](size_t, size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                Triangle& t = triangles[i];
                t.axis = 6;
                const int j = NormalAxis(t.N);
                if (j >= 0 && classify(t, j))
                    areas[i] = area(t);
            }
        });
        for (size_t i = 0; i < triangles.size(); ++i)
            if (triangles[i].axis != 6)
                sums[triangles[i].axis] += areas[i];
    }

    int chosen = -1;
    float best = 0;
    for (int c = 0; c < 6; ++c)
        if (sums[c] > best) {  // strictly greater: ties keep the lower class
            best = sums[c];
            chosen = c;
        }

    const float halfPi = static_cast<float>(kPi / 2);
    switch (chosen) {
    case 0: RotateObject(Vector3f(0, -1, 0), halfPi); break;
    case 1: RotateObject(Vector3f(0, 1, 0), halfPi); break;
    case 2: RotateObject(Vector3f(1, 0, 0), halfPi); break;
    case 3: RotateObject(Vector3f(-1, 0, 0), halfPi); break;
    case 5: RotateObject(Vector3f(1, 0, 0), kPiF); break;
    default: break;  // already lying on a -z face, or no flat face at all
    }
    MoveToOrigin();
}

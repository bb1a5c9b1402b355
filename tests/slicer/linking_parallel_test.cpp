/*
 * Cuts and links a ladder of heights first on one thread, then on four, and compares the two
 * result lists entry by entry. Both passes use one helper that keeps its plane, scratch list and
 * message capture local, so the workers share only the index and the heights, which they just
 * read. The workers are joined before their results are compared.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "SharedModels.h"
#include "cutting_fixtures.h"
#include "slicer/TriangleHeightIndex.h"

namespace {

struct LayerResult {
    bool ok = false;
    std::vector<Vector2f> vertices;
    std::vector<Segment> lines;
    std::vector<std::vector<int>> polygons;
    std::string messages;
};

LayerResult CutAndLink(const TriangleHeightIndex& index, float z)
{
    LayerResult r;
    CuttingPlane plane;
    std::vector<uint32_t> scratch;
    index.Cut(z, plane, scratch);
    // Starts after the cut, so the text holds linking messages only.
    DiagCapture capture;
    r.ok = plane.LinkSegments(z, 0.01f);
    r.messages = capture.Text();
    r.vertices = plane.vertices;
    r.lines = plane.lines;
    for (const Poly& p : plane.polygons) r.polygons.push_back(p.points);
    return r;
}

}  // namespace

// Layers cut and linked on several threads at once, sharing one index, give
// what one thread gives, messages included, each in its own layer's buffer.
TEST(LinkingParallel, LayersOnSeveralThreadsMatchOneThread)
{
    REQUIRE_SHARED_MODELS();
    StlModel m;
    // Its lower layers fail with a message, its upper ones link.
    ASSERT_TRUE(m.Read(SharedModelPath("damaged/hinge_gap_large.stl")));
    TriangleHeightIndex index(m, Matrix4f::IDENTITY);
    std::vector<float> heights;
    for (float z = 0.1f; z < m.Max.z; z += 0.2f) heights.push_back(z);

    std::vector<LayerResult> serial;
    for (float z : heights) serial.push_back(CutAndLink(index, z));

    // Sized up front: each worker assigns its own elements and the vector never reallocates, so no
    // lock is needed.
    std::vector<LayerResult> parallel(heights.size());
    std::vector<std::thread> workers;
    const size_t threads = 4;
    for (size_t t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // Worker 1 takes heights 1, 5, 9 and so on.
            for (size_t i = t; i < heights.size(); i += threads) parallel[i] = CutAndLink(index, heights[i]);
        });
    for (std::thread& w : workers) w.join();

    size_t failures = 0, withMessages = 0;
    for (size_t i = 0; i < heights.size(); ++i) {
        const LayerResult &a = serial[i], &b = parallel[i];
        EXPECT_EQ(a.ok, b.ok) << heights[i];
        ASSERT_EQ(a.vertices.size(), b.vertices.size()) << heights[i];
        // Compares bits, so even 0 and -0 differ; the size check above keeps the read in bounds.
        EXPECT_EQ(std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(Vector2f)), 0);
        EXPECT_EQ(a.lines, b.lines) << heights[i];
        EXPECT_EQ(a.polygons, b.polygons) << heights[i];
        EXPECT_EQ(a.messages, b.messages) << heights[i];
        failures += !a.ok;
        withMessages += !a.messages.empty();
    }
    // Without a failing layer, the message comparison could pass on empty texts alone.
    EXPECT_GT(failures, 0u);
    EXPECT_GT(withMessages, 0u);
}

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/StlModel.h"
#include "slicer/TriangleHeightIndex.h"

namespace {

// A tall twisted strip of many small triangles, with a few non-finite ones
// spread through it: enough for several slices of the index build.
StlModel TwistedStrip(size_t facets)
{
    StlModel m;
    for (size_t i = 0; i < facets; ++i) {
        const float z = 0.01f * float(i / 2), a = 0.05f * float(i);
        const Vector3f p(std::cos(a) * 10, std::sin(a) * 10, z), q(std::cos(a + 1) * 10, std::sin(a + 1) * 10, z + 0.3f),
            r(0, 0, z + (i % 3 == 0 ? 0.7f : 0.1f));
        m.triangles.emplace_back(Vector3f(0, 0, 1), p, q, r);
        if (i % 50000 == 7) m.triangles.back().V2.z = NAN;
        if (i % 70000 == 11) m.triangles.back().V3.z = INFINITY;
    }
    return m;
}

TEST(CuttingIndexThreads, EveryThreadCountFindsTheSameTrianglesInTheSameOrder)
{
    const StlModel m = TwistedStrip(200000);
    Matrix4f T = Matrix4f::IDENTITY;
    T.m[14] = 0.25f;  // lifted, so the transformed heights are the ones indexed
    const TriangleHeightIndex one(m, T, 1);
    std::vector<uint32_t> expected, got;
    for (unsigned threads : {2u, 4u, 15u}) {
        SCOPED_TRACE(threads);
        const TriangleHeightIndex many(m, T, threads);
        size_t mismatches = 0, found = 0;
        for (float z = 0.2f; z < 1002.0f; z += 1.37f) {
            one.Spanning(z, expected);
            many.Spanning(z, got);
            found += expected.size();
            if (got != expected) ++mismatches;
        }
        EXPECT_EQ(mismatches, 0u);
        EXPECT_GT(found, 50000u);   // the heights do cut the strip
    }
}

}  // namespace

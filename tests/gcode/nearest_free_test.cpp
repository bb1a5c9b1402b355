/*
 * Checks that NearestFreeIndex, a grid over points that can be taken one by one, gives the same
 * answers as the plain scan FindNearestFree. The index is queried directly first, then through
 * OrderNearestFirst, whose last argument chooses between the two ways. Results are compared
 * exactly, so equal distances must be decided alike; otherwise the print order would depend on the
 * method. Random layers cover awkward point layouts, and sliced models cover real ones.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "SharedModels.h"
#include "common/Diagnostics.h"
#include "gcode/LayerSegments.h"
#include "gcode/EmitNearestFirst.h"
#include "gcode/NearestFree.h"
#include "geometry/Matrix4f.h"
#include "geometry/StlModel.h"
#include "slicer/CalcCuttingPlane.h"
#include "slicer/CuttingPlane.h"

namespace {

// Random point pairs of one kind of layer.
enum class Spread { Uniform, Lattice, Clustered, Strip, Heights, NearZero };

// Returns 2 * count points, where each pair of neighbours is one segment. The fixed seed makes a
// failing layout repeatable.
std::vector<Vector3f> RandomSegments(Spread spread, size_t count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Vector3f> points;
    for (size_t k = 0; k < count * 2; ++k) {
        float x = unit(rng) * 100, y = unit(rng) * 100, z = 0.4f;
        switch (spread) {
        case Spread::Uniform:
            break;
        // Each axis takes the values 0, 2, 4 and so on up to about 18, so 1200 points share
        // roughly 100 places.
        case Spread::Lattice:  // many equal distances and repeated points: ties decide
            x = std::floor(x / 10) * 2;
            y = std::floor(y / 10) * 2;
            break;
        // The remainders by 3 and 5 combine to 15 knots, each 0.5 mm wide.
        case Spread::Clustered:  // dense knots with empty space between
            x = (k % 3) * 40 + unit(rng) * 0.5f;
            y = (k % 5) * 20 + unit(rng) * 0.5f;
            break;
        case Spread::Strip:  // a thin line: the grid degenerates to one row
            y = 7;
            break;
        case Spread::Heights:  // z differs: the grid sees x and y only
            z = unit(rng) * 50;
            break;
        // x is at most about 4e-24, and its square, near 1e-47, is below the smallest float, about
        // 1.4e-45. Different points then have a computed distance of 0, so a search must not take
        // 0 to mean that it found the same point.
        case Spread::NearZero:  // so close to 0 that squares vanish: a distance of 0 is no same point
            x = std::floor(x / 25) * 1e-24f;
            y = (k % 4 == 0) ? 0.0f : std::floor(y / 25) * 1e-25f;
            break;
        }
        points.emplace_back(x, y, z);
    }
    return points;
}

// The segments a conversion prints on a few layers of a real model: shells by
// the chosen shrinking (0 fast, 2 Merrow) and infill, in one list.
std::vector<std::vector<Vector3f>> RealLayers(const std::string& model, int layers, int shrinkQuality)
{
    StlModel stl;
    EXPECT_TRUE(stl.Read(SharedModelPath(model))) << model;
    std::vector<std::vector<Vector3f>> result;
    DiagCapture quiet;
    for (int l = 0; l < layers; ++l) {
        // Cuts through the middle of equal slices: 4 layers lie at 1/8, 3/8, 5/8 and 7/8 of the
        // height, away from the flat top and bottom.
        float z = stl.Min.z + (stl.Max.z - stl.Min.z) * (l + 0.5f) / layers;
        CuttingPlane plane;
        Matrix4f place = Matrix4f::IDENTITY;
        place.m[12] = 10;
        place.m[13] = 10;
        CalcCuttingPlane(stl, z, plane, place);
        // The order matters: linking works on the cut, shrinking on the linked outlines, and the
        // infill is calculated after shrinking.
        plane.LinkSegments(z, 0.05f);
        plane.ShrinkByQuality(ShrinkAlgorithm(shrinkQuality), 0.7f, 2);
        std::vector<Vector2f> infill;
        plane.CalcInFill(infill, l, 2.0f, 45.0f, 90.0f);
        LayerSegments segments = GatherLayerSegments(plane, infill, z);
        segments.infill.insert(segments.infill.end(), segments.shells.begin(), segments.shells.end());
        result.push_back(std::move(segments.infill));
    }
    return result;
}

}  // namespace

TEST(NearestFree, IndexAnswersEveryQueryLikeThePlainScan)
{
    // One generator supplies both the taking order and the query positions, so adding a draw
    // changes everything after it.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> where(-50.0f, 150.0f);
    for (Spread spread : {Spread::Uniform, Spread::Lattice, Spread::Clustered, Spread::Strip, Spread::Heights,
                          Spread::NearZero}) {
        SCOPED_TRACE(static_cast<int>(spread));
        std::vector<Vector3f> points = RandomSegments(spread, 600, 3);
        NearestFreeIndex index(points, points.size());
        // The plain scan's record of taken points; it must be updated together with index.Take, or
        // the two searches answer different questions.
        std::vector<uint8_t> taken(points.size(), 0);
        // Take points in a random order (so the grid is rebuilt on the way) and ask
        // from positions inside, outside and exactly on points.
        std::vector<size_t> order(points.size());
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = k;
        std::shuffle(order.begin(), order.end(), rng);
        // The loop runs one step past the last point, so that both searches are also compared when
        // nothing is free.
        for (size_t step = 0; step <= order.size(); ++step) {
            // The second query sits exactly on a point, free or already taken. As 7 and 1200 have
            // no common factor, the steps visit each point once before repeating.
            Vector3f queries[] = {{where(rng), where(rng), 0.4f},
                                  points[order[(step * 7) % order.size()]],
                                  {1000.0f, -900.0f, 3.0f}};
            for (const Vector3f& q : queries)
                ASSERT_EQ(index.FindNearest(q), FindNearestFree(points, taken, q)) << "step " << step;
            if (step < order.size()) {
                index.Take(order[step]);
                taken[order[step]] = 1;
            }
        }
        EXPECT_EQ(index.FindNearest({0, 0, 0}), NoFreePoint);
    }
}

TEST(NearestFree, IndexedOrderingEqualsThePlainOrderingOnRandomLayers)
{
    for (Spread spread : {Spread::Uniform, Spread::Lattice, Spread::Clustered, Spread::Strip, Spread::Heights,
                          Spread::NearZero}) {
        for (unsigned seed : {1u, 2u}) {
            std::vector<Vector3f> segments = RandomSegments(spread, 3000, seed);
            // The start lies outside the 0 to 100 square of most layouts, so the first search
            // begins off the grid.
            Vector3f start(-20, 130, 0);
            EXPECT_EQ(OrderNearestFirst(segments, start, true), OrderNearestFirst(segments, start, false))
                << "spread " << static_cast<int>(spread) << " seed " << seed;
        }
    }
}

TEST(NearestFree, FarOutPointsFallBackToThePlainScan)
{
    // The square of 1e30 or 4e20 exceeds the float range, which ends near 3.4e38, so such
    // distances become infinite in float. From the origin (3, 3) wins with a squared distance of
    // 18 against 50.
    std::vector<Vector3f> points = {{1e30f, 0, 0}, {5, 5, 0}, {3, 3, 0}, {-4e20f, 1, 1}};
    NearestFreeIndex index(points, points.size());
    std::vector<uint8_t> taken(points.size(), 0);
    EXPECT_EQ(index.FindNearest({0, 0, 0}), 2u);
    // No point is near this query, so the expected answer is whatever the plain scan picks.
    EXPECT_EQ(index.FindNearest({2e30f, 0, 0}), FindNearestFree(points, taken, {2e30f, 0, 0}));
}

TEST(NearestFree, IndexedOrderingEqualsThePlainOrderingOnRealLayers)
{
    REQUIRE_SHARED_MODELS();
    for (const char* model : {"hinge.stl", "x_end_idler.stl", "extruder_body.stl", "tardis.stl"}) {
        for (int quality : {0, 2}) {
            int layer = 0;
            for (const auto& segments : RealLayers(model, 4, quality)) {
                // Stops the test before segments[0] is read from an empty list, and keeps a layer
                // with hardly any segments from passing as a real comparison.
                ASSERT_GT(segments.size(), 20u) << model << " layer " << layer;
                Vector3f start(0, 0, segments[0].z);
                EXPECT_EQ(OrderNearestFirst(segments, start, true), OrderNearestFirst(segments, start, false))
                    << model << " shrinking " << quality << " layer " << layer;
                ++layer;
            }
        }
    }
}

// Hole compensation on a plate with round holes of 3, 6 and 12 mm: the shell
// round each hole runs at the hole's true radius + the compensation + half a
// width from its centre, and the plate's outline keeps its shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GeneratedSolids.h"
#include "common/Diagnostics.h"
#include "gcode/LayerSegments.h"
#include "process/LayerSlicing.h"
#include "slicer/TriangleHeightIndex.h"

namespace {

TEST(HoleCompensationPlate, ShellsRunAtTheCompensatedRadiusWithEveryAlgorithm)
{
    DiagCapture quiet;
    const StlModel plate = solids::HolePlate();
    const TriangleHeightIndex index(plate, Matrix4f::IDENTITY);
    const float w = 0.7f;
    const struct {
        float compensation;
        float radius[3];  // of the 3, 6 and 12 mm holes, as printed
    } kCases[] = {
        {0.2f, {1.7f, 3.2f, 6.2f}},
        {0, {1.5f, 3, 6}},
        {-0.2f, {1.3f, 2.8f, 5.8f}},
        {-2.0f, {1.5f, 1.0f, 4.0f}},  // the 3 mm hole would close: it stays as it is
    };
    for (const auto& c : kCases)
        for (int quality = 0; quality < 3; ++quality) {
            SCOPED_TRACE("compensation " + std::to_string(c.compensation) + ", algorithm " + std::to_string(quality));
            LayerSlicingSettings s{};
            s.Optimization = 0.05f;
            s.ShrinkQuality = ShrinkAlgorithm(quality);
            s.ExtrudedMaterialWidth = w;
            s.ShellCount = 1;
            s.InfillDistance = s.AltInfillDistance = 2;
            s.InfillRotation = 45;
            s.InfillRotationPrLayer = 90;
            s.HoleCompensation = c.compensation;
            PreparedLayer layer;
            PrepareLayer(index, 1.4f, 1.4f, 3, s, layer);
            const LayerSegments segments = GatherLayerSegments(layer.plane, layer.infill, 1.4f);
            ASSERT_FALSE(segments.shells.empty());

            const std::vector<solids::PlateHole> holes = solids::PlateHoles();
            size_t near[3] = {0, 0, 0}, outline = 0;
            for (const Vector3f& p : segments.shells) {
                size_t hole = 0;
                for (; hole < holes.size(); ++hole)
                    if (std::hypot(p.x - holes[hole].x, p.y - holes[hole].y) < c.radius[hole] + w / 2 + 1)
                        break;
                if (hole == holes.size()) {
                    // Round the plate's outline: half a width in from its nearest side.
                    const float edge = std::min({p.x, 60 - p.x, p.y, 20 - p.y});
                    EXPECT_NEAR(edge, w / 2, 0.05) << "at " << p.x << ", " << p.y;
                    ++outline;
                    continue;
                }
                ++near[hole];
                EXPECT_NEAR(std::hypot(p.x - holes[hole].x, p.y - holes[hole].y), c.radius[hole] + w / 2, 0.05)
                    << "hole " << hole << " at " << p.x << ", " << p.y;
            }
            EXPECT_GE(outline, 8u) << "the outline's four sides";
            for (size_t hole = 0; hole < 3; ++hole)
                EXPECT_GT(near[hole], 16u) << "hole " << hole << " has its shell";
        }
}

}  // namespace

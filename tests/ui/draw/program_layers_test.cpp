#include <gtest/gtest.h>

#include "ui/draw/ProgramLayers.h"

TEST(ProgramLayers, TheHeightsWhereTheProgramExtrudesLowestFirst)
{
    GCode p;
    auto move = [&](CommandKind kind, float z, float e) { p.commands.emplace_back(kind, Vector3f(1, 1, z), 1500.0f, e); };
    move(CommandKind::LinearMove, 10, 0);     // travel high up: no layer
    move(CommandKind::LinearMove, 0.3f, 1);   // extrudes
    move(CommandKind::LinearMove, 0.3f, 2);
    move(CommandKind::LinearMove, 0.6f, 2);   // travel to the next height: no extrusion yet
    move(CommandKind::LinearMove, 0.6f, 3);
    move(CommandKind::LinearMove, 0.6001f, 4);  // the same layer within the tolerance
    move(CommandKind::LinearMove, 0.15f, 5);    // a lower height later still sorts first
    const std::vector<float> heights = ProgramLayerHeights(p);
    ASSERT_EQ(heights.size(), 3u);
    EXPECT_FLOAT_EQ(heights[0], 0.15f);
    EXPECT_FLOAT_EQ(heights[1], 0.3f);
    EXPECT_NEAR(heights[2], 0.6f, 0.001f);

    // 3D GCode: the extruder switch decides.
    GCode threeD;
    threeD.commands.emplace_back(CommandKind::ExtrusionStart, Vector3f(-1, -1, -1), 0.0f, -1.0f);
    threeD.commands.emplace_back(CommandKind::FullLinearMove, Vector3f(1, 1, 0.2f), 1500.0f, -1.0f);
    threeD.commands.emplace_back(CommandKind::ExtrusionStop, Vector3f(-1, -1, -1), 0.0f, -1.0f);
    threeD.commands.emplace_back(CommandKind::FullLinearMove, Vector3f(1, 1, 0.4f), 1500.0f, -1.0f);
    EXPECT_EQ(ProgramLayerHeights(threeD), std::vector<float>{0.2f});
    EXPECT_TRUE(ProgramLayerHeights(GCode()).empty());
}

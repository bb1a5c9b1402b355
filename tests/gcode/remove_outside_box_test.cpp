/*
 * Runs RemoveOutsideBox on short hand-built command lists and checks the returned count, the
 * commands left over and the text caught by a DiagCapture. The list is edited in place, so where a
 * test calls the function twice, the second call sees only what the first one kept. A position
 * exactly on the border counts as inside.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/Diagnostics.h"
#include "gcode/RemoveOutsideBox.h"

namespace {

const Vector3f kDefaultVolume(200, 200, 140);

// The last two arguments are fixed, so only kind and position can decide what is removed.
Command At(CommandKind kind, Vector3f where) { return Command(kind, where, 2300, 1); }

}  // namespace

TEST(RemoveOutsideBox, DropsMovesOutsideTheBuildVolumeAndKeepsEverythingElse)
{
    using K = CommandKind;
    // FeedRateOnly stands here twice: it stays at 0 and goes at x = -1, so it is judged by
    // position, while AxisReset at -1 is not.
    std::vector<Command> list = {
        At(K::LinearMove, {200, 200, 120}),      // on the border: kept
        At(K::LinearMove, {200.5f, 10, 1}),      // removed
        At(K::RapidMove, {10, -0.1f, 1}),        // removed
        At(K::FullLinearMove, {10, 10, 140.5f}), // removed
        At(K::LayerChange, {10, 10, 130}),       // above 120 but inside the volume: kept
        At(K::FeedRateOnly, {0, 0, 0}),          // kept
        At(K::AxisReset, {-1, -1, -1}),          // not a move: kept
        At(K::CoolingFanOff, {-1, -1, -1}),      // kept
        At(K::FeedRateOnly, {-1, 5, 5}),         // removed
    };
    DiagCapture capture;
    EXPECT_EQ(RemoveOutsideBox(list, kDefaultVolume), 4u);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].where, Vector3f(200, 200, 120));
    EXPECT_EQ(list[1].kind, K::LayerChange);
    EXPECT_EQ(list[2].kind, K::FeedRateOnly);
    EXPECT_EQ(list[3].kind, K::AxisReset);
    EXPECT_EQ(list[4].kind, K::CoolingFanOff);
    EXPECT_EQ(capture.Text(), "Removed 4 moves outside the build volume 200 x 200 x 140 mm.\n");
}

TEST(RemoveOutsideBox, FollowsAChangedBuildVolume)
{
    std::vector<Command> list = {At(CommandKind::LinearMove, {250, 10, 130}),
                                 At(CommandKind::LinearMove, {10, 10, 150})};
    DiagCapture capture;
    // x = 250 fits the width of 300, so only z = 150 is over its limit of 140.
    EXPECT_EQ(RemoveOutsideBox(list, {300, 300, 140}), 1u);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].where, Vector3f(250, 10, 130));
    // The survivor at z = 130 passed under 140 but is above 120.
    EXPECT_EQ(RemoveOutsideBox(list, {300, 300, 120}), 1u);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(capture.Text(),
              "Removed 1 move outside the build volume 300 x 300 x 140 mm.\n"
              "Removed 1 move outside the build volume 300 x 300 x 120 mm.\n");
}

TEST(RemoveOutsideBox, SaysNothingWhenNothingIsRemoved)
{
    std::vector<Command> list = {At(CommandKind::LinearMove, {0, 0, 0})};
    DiagCapture capture;
    EXPECT_EQ(RemoveOutsideBox(list, kDefaultVolume), 0u);
    std::vector<Command> none;
    EXPECT_EQ(RemoveOutsideBox(none, kDefaultVolume), 0u);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(capture.Text(), "");
}

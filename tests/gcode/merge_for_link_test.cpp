/*
 * Checks that MergeShortSegments joins printed moves too short for the serial link without
 * changing the shape, the end point or the filament fed. It edits the command list in place from a
 * given index and returns how many commands it dropped. A finely divided circle tests length,
 * deviation and E together; short lists along X then show which points must survive.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "gcode/MergeForLink.h"

namespace {

constexpr float kFeed = 2300;  // mm/min: 38 mm/s

// Whether e is a running total or the amount of this one move depends on LinkMerge::incrementalE,
// not on the command.
Command Move(float x, float y, float e, float f = kFeed, float z = 0.4f)
{
    return Command(CommandKind::LinearMove, Vector3f(x, y, z), f, e);
}

// A travel to the start, then `pieces` printed pieces around a circle.
std::vector<Command> Circle(float radius, int pieces)
{
    // The result has pieces + 1 commands, and e is a running total of arc length: for radius 20
    // and 360 pieces it grows by about 0.349 a move.
    std::vector<Command> c = {Move(radius, 0, 0)};
    float e = 0;
    for (int i = 1; i <= pieces; ++i) {
        const double a = 2 * M_PI * i / pieces;
        e += static_cast<float>(2 * M_PI * radius / pieces);
        c.push_back(Move(static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a)), e));
    }
    return c;
}

// Measures in X and Y only, which is enough because the moves here share one Z.
double Distance(const Vector3f& a, const Vector3f& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// How far p lies from the polyline through `path`.
double OffPath(const Vector3f& p, const std::vector<Command>& path)
{
    // Projects p onto each segment and clamps t to its ends. For p = (1, 1) and a segment from (0,
    // 0) to (2, 0), t is 2 / 4 = 0.5 and the distance 1. A segment of zero length counts as its
    // start point, which avoids a division by zero.
    double best = 1e9;
    for (size_t i = 1; i < path.size(); ++i) {
        const Vector3f& a = path[i - 1].where;
        const Vector3f& b = path[i].where;
        const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
        t = std::max(0.0, std::min(1.0, t));
        best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
    }
    return best;
}

}  // namespace

TEST(MergeForLink, ShortPiecesOfACurveBecomeSegmentsAsLongAsTheirLines)
{
    // 360 pieces of 0.35 mm: 9 ms each at 38 mm/s, where a line takes 21 ms at 19200 baud.
    const std::vector<Command> original = Circle(20, 360);
    std::vector<Command> merged = original;
    LinkMerge merge;
    const size_t dropped = MergeShortSegments(merged, 0, merge);
    EXPECT_EQ(merged.size() + dropped, original.size());
    EXPECT_LT(merged.size(), original.size() / 2);
    EXPECT_EQ(merged.back().where, original.back().where) << "the curve ends where it ended";
    EXPECT_EQ(merged.back().e, original.back().e) << "and has fed the same filament";
    // The last segment is left out: it must end where the curve ends, so it may be shorter than a
    // line takes.
    for (size_t i = 1; i + 1 < merged.size(); ++i)
        EXPECT_GE(Distance(merged[i - 1].where, merged[i].where) / (kFeed / 60), LineSeconds(19200) - 1e-9) << i;
    // The dropped points are measured against the new path; the extra 1e-4 allows for float
    // rounding.
    for (const Command& c : original)
        EXPECT_LE(OffPath(c.where, merged), merge.bound + 1e-4);
    for (size_t i = 1; i < merged.size(); ++i)
        EXPECT_GT(merged[i].e, merged[i - 1].e) << "E only grows";

    // At 250000 baud a line takes 1.6 ms: the 9 ms pieces stay as they are.
    std::vector<Command> fast = original;
    merge.baud = 250000;
    EXPECT_EQ(MergeShortSegments(fast, 0, merge), 0u);
}

TEST(MergeForLink, OnlyNearPointsOfOneRunAreJoined)
{
    LinkMerge merge;
    struct Case {
        const char* what;
        std::vector<Command> commands;
        std::vector<float> keptX;  // x of the moves left
    } cases[] = {
        {"a zigzag 1 mm off the line", {Move(0, 0, 0), Move(0.5f, 1, 1), Move(1, 0, 2), Move(1.5f, 1, 3), Move(2, 0, 4)},
         {0, 0.5f, 1, 1.5f, 2}},
        {"a straight line", {Move(0, 0, 0), Move(0.3f, 0, 1), Move(0.6f, 0, 2), Move(0.9f, 0, 3), Move(1.2f, 0, 4)},
         {0, 0.9f, 1.2f}},
        {"another feed rate halfway",
         {Move(0, 0, 0), Move(0.3f, 0, 1), Move(0.6f, 0, 2), Move(0.9f, 0, 3, 1200), Move(1.2f, 0, 4, 1200)},
         {0, 0.6f, 0.9f, 1.2f}},
        {"a travel halfway", {Move(0, 0, 0), Move(0.3f, 0, 1), Move(0.6f, 0, 1), Move(0.9f, 0, 3), Move(1.2f, 0, 4)},
         {0, 0.3f, 0.6f, 1.2f}},
        {"no known start", {Move(0.3f, 0, 1), Move(0.6f, 0, 2)}, {0.3f, 0.6f}},
    };
    for (Case& c : cases) {
        std::vector<Command> commands = c.commands;
        MergeShortSegments(commands, 0, merge);
        std::vector<float> x;
        for (const Command& k : commands)
            x.push_back(k.where.x);
        EXPECT_EQ(x, c.keptX) << c.what;
    }

    // Without running E totals, a joined move carries the sum of its pieces.
    std::vector<Command> perMove = {Move(0, 0, 0), Move(0.3f, 0, 0.3f), Move(0.6f, 0, 0.3f), Move(0.9f, 0, 0.3f)};
    // Three amounts of 0.3 become one of 0.9. With running totals no sum is needed, because the
    // last piece already holds the total.
    merge.incrementalE = false;
    MergeShortSegments(perMove, 0, merge);
    ASSERT_EQ(perMove.size(), 2u);
    EXPECT_FLOAT_EQ(perMove[1].e, 0.9f);

    // Commands before `from` are left alone.
    std::vector<Command> earlier = Circle(20, 360);
    merge.incrementalE = true;
    // The circle has 361 commands, so 161 are open to merging and the first 200 must keep their
    // position and E.
    const size_t from = 200;
    const std::vector<Command> head(earlier.begin(), earlier.begin() + from);
    MergeShortSegments(earlier, from, merge);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), earlier.begin(), [](const Command& a, const Command& b) {
        return a.where == b.where && a.e == b.e;
    }));
    EXPECT_LT(earlier.size(), 360u);
}

/*
 * Checks how points closer than 0.001 in both coordinates are recognised as one. PointLookup sorts
 * points into cells 0.01 wide, and a point near an upper cell edge also gets the keys of the cells
 * beyond it, so close points meet across a border. CuttingPlane::AddVertex relies on this to give
 * a repeated point its old index. The last tests check that a copied plane shares neither its
 * lookup nor its shells with the original.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "slicer/CuttingPlane.h"
#include "slicer/PointLookup.h"

TEST(CuttingLookup, KeysOfCellsWrapInUnsigned32Bits)
{
    // The key is the x cell plus 1,000,000 times the y cell, kept to 32 bits. For (0.015, 0.025)
    // the cells are 1 and 2, giving 2,000,001; for y = 5000 the cell is 500,000, and 5e11 wraps to
    // 1,783,793,664.
    struct Case {
        float x, y;
        uint32_t key;
    } cases[] = {
        {0.015f, 0.025f, 1u + 1000000u * 2u},
        {0.009f, 0.009f, 0u},
        {-0.009f, -0.009f, 0u},                    // truncation toward zero: one cell spans -0.01..0.01
        {-0.015f, 0.0f, 4294967295u},              // -1 wraps
        {0.0f, -0.015f, uint32_t(0u - 1000000u)},  // -1,000,000 wraps
        {0.0f, 5000.0f, uint32_t(500000ull * 1000000ull)},  // 5e11 wraps
        {123.456f, 78.9f, uint32_t(12345u + 1000000ull * 7890u)},
    };
    for (const Case& c : cases) EXPECT_EQ(PointLookup::Key(c.x, c.y), c.key) << c.x << ", " << c.y;
}

TEST(CuttingLookup, PointsNearTheUpperCellEdgesJoinTheNeighbouringCells)
{
    uint32_t keys[4];
    ASSERT_EQ(PointLookup::KeySet(Vector2f(0.005f, 0.005f), keys), 1);
    EXPECT_EQ(keys[0], PointLookup::Key(0.005f, 0.005f));

    // 0.0095 lies within 0.001 of the border at 0.01, so a match could sit in the next cell; 0.005
    // is too far from it. The expected key is taken at 0.0115, a point well inside that next cell.
    ASSERT_EQ(PointLookup::KeySet(Vector2f(0.0095f, 0.005f), keys), 2);
    EXPECT_EQ(keys[1], PointLookup::Key(0.0115f, 0.005f));

    ASSERT_EQ(PointLookup::KeySet(Vector2f(0.005f, 0.0095f), keys), 2);
    EXPECT_EQ(keys[1], PointLookup::Key(0.005f, 0.0115f));

    // Near both edges the diagonal cell counts too. The order is own cell, x neighbour, y
    // neighbour, diagonal, and four is the most that the array must hold.
    ASSERT_EQ(PointLookup::KeySet(Vector2f(0.0095f, 0.0095f), keys), 4);
    EXPECT_EQ(keys[0], PointLookup::Key(0.005f, 0.005f));
    EXPECT_EQ(keys[1], PointLookup::Key(0.0115f, 0.005f));
    EXPECT_EQ(keys[2], PointLookup::Key(0.005f, 0.0115f));
    EXPECT_EQ(keys[3], PointLookup::Key(0.0115f, 0.0115f));
}

// Pairs of points closer than 0.001 mm in both coordinates, placed around
// cell borders (also the double-width cell at zero and negative cells), must
// always find each other; pairs 0.0011 mm apart in one coordinate must not.
TEST(CuttingLookup, CloseNeighboursAlwaysMeetAcrossCellBorders)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> cell(-3000, 3000);
    std::uniform_real_distribution<float> nearBorder(-0.0015f, 0.0015f);
    // Stays a little under 0.001, so that rounding to float at coordinates up to about 30 does not
    // push a pair over the limit.
    std::uniform_real_distribution<float> offset(-0.00095f, 0.00095f);
    int crossedBorders = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        Vector2f a(cell(rng) * 0.01f + nearBorder(rng), cell(rng) * 0.01f + nearBorder(rng));
        Vector2f b(a.x + offset(rng), a.y + offset(rng));
        if (!(std::fabs(a.x - b.x) < 0.001f && std::fabs(a.y - b.y) < 0.001f)) continue;
        if (PointLookup::Key(a.x, a.y) != PointLookup::Key(b.x, b.y)) ++crossedBorders;

        // A new lookup for each trial, so that an earlier point cannot answer. Both directions are
        // tried because the two points of a pair may lie on different sides of a border and so get
        // different keys.
        PointLookup lookup;
        lookup.Insert(a, 42);
        ASSERT_EQ(lookup.Find(b), 42) << a.x << "," << a.y << " vs " << b.x << "," << b.y;
        PointLookup reverse;
        reverse.Insert(b, 7);
        ASSERT_EQ(reverse.Find(a), 7);
    }
    EXPECT_GT(crossedBorders, 2000);  // most pairs straddle a border: the case that matters

    PointLookup lookup;
    lookup.Insert(Vector2f(0.0095f, 0.0095f), 1);
    // 0.0106 lies in the neighbouring cell that the inserted point also covers, and 0.0084 on the
    // next line in the point's own cell. Sharing a cell is therefore not enough: the distance
    // itself must be compared, and -1 means no match.
    EXPECT_EQ(lookup.Find(Vector2f(0.0095f + 0.0011f, 0.0095f)), -1);
    EXPECT_EQ(lookup.Find(Vector2f(0.0095f, 0.0095f - 0.0011f)), -1);
    EXPECT_EQ(lookup.Find(Vector2f(0.0099f, 0.0091f)), 1);
}

TEST(CuttingLookup, FirstInsertedMatchWinsAndClearForgets)
{
    PointLookup lookup;
    lookup.Insert(Vector2f(1.0000f, 1.0f), 3);
    lookup.Insert(Vector2f(1.0008f, 1.0f), 9);
    // 1.0004 is 0.0004 away from both points, so the order of insertion decides. 1.0015 is 0.0015
    // from the first but only 0.0007 from the second, so the later one is found.
    EXPECT_EQ(lookup.Find(Vector2f(1.0004f, 1.0f)), 3);
    EXPECT_EQ(lookup.Find(Vector2f(1.0015f, 1.0f)), 9);
    lookup.Clear();
    EXPECT_EQ(lookup.Find(Vector2f(1.0f, 1.0f)), -1);
}

TEST(CuttingLookup, AddVertexStoresEachPointOnceAndCopiesAreIndependent)
{
    CuttingPlane plane;
    EXPECT_EQ(plane.AddVertex(Vector2f(2, 3)), 0);
    EXPECT_EQ(plane.AddVertex(Vector2f(5, 3)), 1);
    // Off by 0.0005 in both coordinates, so it counts as the first point and returns index 0
    // without storing anything.
    EXPECT_EQ(plane.AddVertex(Vector2f(2.0005f, 2.9995f)), 0);
    ASSERT_EQ(plane.vertices.size(), 2u);
    EXPECT_EQ(plane.vertices[0], Vector2f(2, 3));  // the first point stays as it was

    CuttingPlane copy = plane;
    copy.shells.emplace_back();
    EXPECT_EQ(copy.AddVertex(Vector2f(5, 3.0002f)), 1);  // the copy knows the points
    EXPECT_EQ(copy.AddVertex(Vector2f(9, 9)), 2);
    EXPECT_EQ(plane.pointLookup.Find(Vector2f(9, 9)), -1);  // the original did not learn it
    EXPECT_EQ(plane.vertices.size(), 2u);
    EXPECT_TRUE(plane.shells.empty());
}

TEST(CuttingLookup, CopiedPlaneOwnsItsShellTrees)
{
    CuttingPlane plane;
    plane.shells.emplace_back();
    plane.shells[0].polygons.push_back(std::make_unique<PolyLib::Polygon2f>());
    plane.shells[0].polygons[0]->vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1)};

    CuttingPlane copy = plane;
    // The polygons are held by unique_ptr, so a copy must create new ones; changing a vertex in
    // the copy shows whether it did.
    copy.shells[0].polygons[0]->vertices[0] = Vector2f(5, 5);
    EXPECT_EQ(plane.shells[0].polygons[0]->vertices[0], Vector2f(0, 0));
    EXPECT_NE(copy.shells[0].polygons[0].get(), plane.shells[0].polygons[0].get());
}

#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "polylib_shapes.h"
#include "slicer/CuttingPlane.h"

// Layers built by hand for the shell and infill tests: outlines clockwise
// seen from above, holes counter-clockwise.
inline void AddRing(CuttingPlane& plane, const std::vector<Vector2f>& ring)
{
    Poly poly;
    for (const Vector2f& v : ring) {
        poly.points.push_back(static_cast<int>(plane.vertices.size()));
        plane.vertices.push_back(v);
    }
    plane.polygons.push_back(poly);
}

inline void AddSquare(CuttingPlane& plane, float x0, float y0, float side, bool clockwise)
{
    float x1 = x0 + side, y1 = y0 + side;
    if (clockwise)
        AddRing(plane, {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
    else
        AddRing(plane, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// The points of one boundary ring of the plane.
inline std::vector<Vector2f> OffsetRingPoints(const CuttingPlane& plane, size_t i)
{
    std::vector<Vector2f> ring;
    for (int index : plane.offsetPolygons[i].points)
        ring.push_back(plane.offsetVertices[index]);
    return ring;
}

struct Box {
    float x0, y0, x1, y1;
};

inline Box BoundsOf(const std::vector<Vector2f>& points)
{
    Box b{1e30f, 1e30f, -1e30f, -1e30f};
    for (const Vector2f& p : points) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

// The width of a polygon's bounding box.
inline float Side(const PolyLib::Polygon2f& p)
{
    Box b = BoundsOf(p.vertices);
    return b.x1 - b.x0;
}

// Checks the shells of the 20 mm square at the origin: one sharp-cornered,
// clockwise outline per shell at height z, each shell centred on the square,
// with the given sides (the outline first).
inline void ExpectSquareShells(const CuttingPlane& plane, float z, const std::vector<float>& sides, float tolerance)
{
    ASSERT_EQ(plane.shells.size(), sides.size());
    for (size_t i = 0; i < sides.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plane.shells[i].Z, z);
        ASSERT_EQ(plane.shells[i].polygons.size(), 1u);
        const PolyLib::Polygon2f& square = *plane.shells[i].polygons[0];
        EXPECT_EQ(square.vertices.size(), 4u);  // convex corners stay sharp
        EXPECT_NEAR(Side(square), sides[i], tolerance);
        EXPECT_NEAR(BoundsOf(square.vertices).x0, (20 - sides[i]) / 2, tolerance);
        EXPECT_LT(SignedArea2(square.vertices), 0) << "outlines run clockwise";
        EXPECT_FALSE(square.hole);
    }
}

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "SharedModels.h"
#include "cutting_fixtures.h"
#include "slicer/CalcCuttingPlane.h"
#include "slicer/TriangleHeightIndex.h"

namespace {

bool SameBits(const Vector2f& a, const Vector2f& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Cuts every layer both ways and demands the same plane, bit for bit, and that
// the index names exactly the triangles the full walk would cut.
void ExpectIndexedCutsMatch(const StlModel& model, const Matrix4f& T, float step, const char* what)
{
    TriangleHeightIndex index(model, T);
    std::vector<uint32_t> spanning;
    Vector3f bottom = T * model.Min, top = T * model.Max;
    int layers = 0;
    for (float z = bottom.z - step; z <= top.z + step; z += step, ++layers) {
        CuttingPlane full, indexed;
        CalcCuttingPlane(model, z, full, T);
        index.Cut(z, indexed, spanning);

        std::vector<uint32_t> expected;
        for (size_t i = 0; i < model.triangles.size(); ++i) {
            const Triangle& t = model.triangles[i];
            float a = (T * t.V1).z, b = (T * t.V2).z, c = (T * t.V3).z;
            bool anyBelow = a < z || b < z || c < z, anyAbove = a >= z || b >= z || c >= z;
            // A corner without a height could cut anywhere: those go to every cut.
            bool unbounded = !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c);
            if ((anyBelow && anyAbove) || unbounded) expected.push_back(uint32_t(i));
        }
        ASSERT_EQ(spanning, expected) << what << " z " << z;

        ASSERT_EQ(full.Z, indexed.Z);
        ASSERT_TRUE(SameBits(full.Min, indexed.Min) && SameBits(full.Max, indexed.Max));
        ASSERT_EQ(full.vertices.size(), indexed.vertices.size()) << what << " z " << z;
        for (size_t i = 0; i < full.vertices.size(); ++i)
            ASSERT_TRUE(SameBits(full.vertices[i], indexed.vertices[i])) << what << " z " << z;
        ASSERT_EQ(full.lines, indexed.lines) << what << " z " << z;
    }
    EXPECT_GT(layers, 2);
}

}  // namespace

TEST(CuttingIndex, CornersExactlyAtLayerHeightsAndOddTriangles)
{
    // Boxes stacked so that many corners sit exactly on the cutting heights,
    // plus a facet with a NaN corner (which the walk treats as below every
    // height) and a flat facet: the index must hand the cut the same triangles.
    StlModel m;
    for (int k = 0; k < 6; ++k) {
        StlModel box = BoxModel(Vector3f(k * 0.3f, 0, k * 0.5f), Vector3f(k * 0.3f + 2, 1, k * 0.5f + 1));
        m.triangles.insert(m.triangles.end(), box.triangles.begin(), box.triangles.end());
    }
    m.triangles.insert(m.triangles.begin() + 7,
                       FacetOf(Vector3f(9, 9, NAN), Vector3f(10, 9, 1), Vector3f(9, 10, 2)));
    m.triangles.push_back(FacetOf(Vector3f(0, 0, 1.5f), Vector3f(1, 0, 1.5f), Vector3f(0, 1, 1.5f)));
    FitBox(m);
    m.Min.z = 0;
    m.Max.z = 3.5f;
    ExpectIndexedCutsMatch(m, Matrix4f::IDENTITY, 0.5f, "stacked boxes");
    ExpectIndexedCutsMatch(m, Matrix4f::IDENTITY, 0.25f, "stacked boxes, half steps");
}

TEST(CuttingIndex, RealModelsCutIdenticallyEveryLayer)
{
    REQUIRE_SHARED_MODELS();
    // A turn about z and a shift, as a project places a file.
    const float c = std::cos(0.6f), s = std::sin(0.6f);
    const Matrix4f placed(c, -s, 0, 30, s, c, 0, 40, 0, 0, 1, 0.3f, 0, 0, 0, 1);
    for (const char* name : {"hinge.stl", "gearwheel.stl", "x_end_idler.stl", "m3x10_screw.stl"}) {
        StlModel m;
        ASSERT_TRUE(m.Read(SharedModelPath(name))) << name;
        ExpectIndexedCutsMatch(m, Matrix4f::IDENTITY, 0.2f, name);
        ExpectIndexedCutsMatch(m, placed, 0.3f, name);
    }
}

TEST(CuttingIndex, EmptyModelAndHeightsOutsideTheMesh)
{
    StlModel empty;
    TriangleHeightIndex none(empty, Matrix4f::IDENTITY);
    std::vector<uint32_t> out{1, 2};
    none.Spanning(1.0f, out);
    EXPECT_TRUE(out.empty());
    CuttingPlane plane;
    none.Cut(1.0f, plane);
    EXPECT_EQ(plane.Z, 1.0f);
    EXPECT_EQ(plane.Max, Vector2f(200, 200));

    StlModel cube = BoxModel(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    TriangleHeightIndex index(cube, Matrix4f::IDENTITY);
    for (float z : {-1.0f, 0.0f, 1.0000001f, 5.0f, NAN}) {
        index.Spanning(z, out);
        EXPECT_TRUE(out.empty()) << z;
    }
    index.Spanning(1.0f, out);  // the top corners count as above: the side walls still span
    EXPECT_EQ(out.size(), 8u);
}

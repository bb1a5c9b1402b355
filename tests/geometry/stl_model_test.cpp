#include <gtest/gtest.h>

#include <cmath>

#include "StlWriter.h"
#include "geometry/Color.h"
#include "geometry/StlModel.h"
#include "geometry/Vector2f.h"

namespace {

StlModel ModelOf(const std::vector<Triangle>& facets)
{
    StlModel m;
    m.triangles = facets;
    m.Min = Vector3f(1e8f, 1e8f, 1e8f);
    m.Max = Vector3f(-1e8f, -1e8f, -1e8f);
    for (const Triangle& t : facets)
        for (const Vector3f* v : {&t.V1, &t.V2, &t.V3})
            for (int j = 0; j < 3; ++j) {
                m.Min[j] = std::min(m.Min[j], (*v)[j]);
                m.Max[j] = std::max(m.Max[j], (*v)[j]);
            }
    return m;
}

Triangle Facet(Vector3f a, Vector3f b, Vector3f c)
{
    Triangle t;
    t.V1 = a;
    t.V2 = b;
    t.V3 = c;
    t.N = (b - a).cross(c - a).getNormalized();
    return t;
}

// A frustum standing on its small end: the 20 x 20 top (+z) is the largest flat face.
std::vector<Triangle> TopHeavyFrustum()
{
    const Vector3f b0(8, 8, 0), b1(12, 8, 0), b2(12, 12, 0), b3(8, 12, 0);
    const Vector3f t0(0, 0, 10), t1(20, 0, 10), t2(20, 20, 10), t3(0, 20, 10);
    return {Facet(b0, b2, b1), Facet(b0, b3, b2),   // bottom, facing -z
            Facet(t0, t1, t2), Facet(t0, t2, t3),   // top, facing +z
            Facet(b0, b1, t1), Facet(b0, t1, t0),   // four slanted sides
            Facet(b1, b2, t2), Facet(b1, t2, t1),
            Facet(b2, b3, t3), Facet(b2, t3, t2),
            Facet(b3, b0, t0), Facet(b3, t0, t3)};
}

void ExpectNear(const Vector3f& a, const Vector3f& b, float tol = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(AutoRotate, LargestFaceUpIsTurnedOverAndMovedToOrigin)
{
    StlModel m = ModelOf(TopHeavyFrustum());
    for (Triangle& t : m.triangles)  // somewhere away from the origin
        for (Vector3f* v : {&t.V1, &t.V2, &t.V3})
            *v += Vector3f(30, -40, 5);
    m.Min += Vector3f(30, -40, 5);
    m.Max += Vector3f(30, -40, 5);

    m.AutoRotate();

    ExpectNear(m.Min, Vector3f(0, 0, 0));
    ExpectNear(m.Max, Vector3f(20, 20, 10));
    ExpectNear(m.Center, Vector3f(10, 10, 5));
    // The old top now lies on the bed facing down.
    EXPECT_EQ(m.triangles[2].axis, 5);
    ExpectNear(m.triangles[2].N, Vector3f(0, 0, -1));
    EXPECT_NEAR(m.triangles[2].V1.z, 0, 1e-4);
    EXPECT_NEAR(m.triangles[0].V1.z, 10, 1e-4);
}

TEST(AutoRotate, EqualAreasKeepTheLowerClass)
{
    struct Case {
        Vector3f size;
        Vector3f expectedMax;
        int faceClass;  // the class whose face ends up at the bottom
    } cases[] = {
        // -z and +z tie with the largest sum: class 4 wins, no rotation.
        {{10, 20, 5}, {10, 20, 5}, 4},
        // -x and +x tie: class 0 wins, the -x face is turned down (x and z swap).
        {{2, 10, 10}, {10, 10, 2}, 0},
        // -y and +y tie: class 2 wins, the -y face is turned down (y and z swap).
        {{10, 2, 10}, {10, 10, 2}, 2},
    };
    for (const Case& c : cases) {
        StlModel m = ModelOf(BoxFacets(Vector3f(5, 5, 5), Vector3f(5, 5, 5) + c.size));
        m.AutoRotate();
        ExpectNear(m.Min, Vector3f(0, 0, 0));
        ExpectNear(m.Max, c.expectedMax);
        for (const Triangle& t : m.triangles)
            if (t.axis == c.faceClass) {
                ExpectNear(t.N, Vector3f(0, 0, -1));
                EXPECT_NEAR(std::max({t.V1.z, t.V2.z, t.V3.z}), 0, 1e-4);
            }
    }
}

TEST(AutoRotate, FacesDeeperThanAMillimetreInsideDoNotCount)
{
    // A slanted tetrahedron plus a large flat +x facet 5 mm inside its box.
    std::vector<Triangle> facets = {
        Facet({0, 0, 0}, {10, 1, 3}, {2, 10, 6}), Facet({0, 0, 0}, {2, 10, 6}, {4, 3, 10}),
        Facet({0, 0, 0}, {4, 3, 10}, {10, 1, 3}), Facet({10, 1, 3}, {4, 3, 10}, {2, 10, 6}),
        Facet({5, 2, 2}, {5, 8, 2}, {5, 8, 8})};
    StlModel m = ModelOf(facets);
    const std::vector<Triangle> before = m.triangles;
    m.AutoRotate();
    EXPECT_EQ(m.triangles[4].axis, 6);
    for (size_t i = 0; i < before.size(); ++i)
        ExpectNear(m.triangles[i].V2, before[i].V2);  // not turned; Min was already 0
    ExpectNear(m.Min, Vector3f(0, 0, 0));
}

TEST(AutoRotate, WithinOneMillimetreOfTheBoxStillCounts)
{
    // Same tetrahedron; the flat -y facet now sits 1.0 mm from Min.y = 0.
    std::vector<Triangle> facets = {
        Facet({0, 0, 0}, {10, 1, 3}, {2, 10, 6}), Facet({0, 0, 0}, {2, 10, 6}, {4, 3, 10}),
        Facet({0, 0, 0}, {4, 3, 10}, {10, 1, 3}), Facet({10, 1, 3}, {4, 3, 10}, {2, 10, 6}),
        Facet({0, 1, 0}, {10, 1, 0}, {10, 1, 10})};
    StlModel m = ModelOf(facets);
    m.AutoRotate();
    EXPECT_EQ(m.triangles[4].axis, 2);
    ExpectNear(m.triangles[4].N, Vector3f(0, 0, -1));
}

TEST(StlModel, RotateObjectKeepsCenterAndRecomputesBox)
{
    StlModel m = ModelOf(BoxFacets(Vector3f(0, 0, 0), Vector3f(10, 20, 4)));
    m.Center = Vector3f(5, 10, 2);
    m.RotateObject(Vector3f(0, 0, 2), static_cast<float>(M_PI / 2));  // the axis is normalized
    ExpectNear(m.Center, Vector3f(5, 10, 2));
    ExpectNear(m.Min, Vector3f(-20, 0, 0));
    ExpectNear(m.Max, Vector3f(0, 10, 4));
    m.MoveToOrigin();
    ExpectNear(m.Min, Vector3f(0, 0, 0));
    ExpectNear(m.Center, Vector3f(10, 5, 2));
}

TEST(Color, HSVtoRGB)
{
    struct Case {
        float h, s, v;
        RGBColor rgb;
    } cases[] = {
        {0.7f, 0.0f, 0.3f, {0.3f, 0.3f, 0.3f}},   // no saturation: grey for any hue
        {-1.0f, 1.0f, 0.5f, {0.5f, 0.5f, 0.5f}},  // hue -1 means none
        {0.0f, 1.0f, 1.0f, {1, 0, 0}},
        {1.0f / 3, 1.0f, 1.0f, {0, 1, 0}},
        {2.0f / 3, 1.0f, 1.0f, {0, 0, 1}},
        {0.5f, 0.5f, 1.0f, {0.5f, 1, 1}},
        {1.2f, 1.0f, 1.0f, {1, 0, 0.8f}},          // past 1 (a selection adds 0.5): last sector
    };
    for (const Case& c : cases) {
        RGBColor out = HSVtoRGB(c.h, c.s, c.v);
        EXPECT_NEAR(out.r, c.rgb.r, 1e-5) << c.h;
        EXPECT_NEAR(out.g, c.rgb.g, 1e-5) << c.h;
        EXPECT_NEAR(out.b, c.rgb.b, 1e-5) << c.h;
    }
}

TEST(Vectors, NormalizeZeroStaysZero)
{
    Vector3f zero;
    EXPECT_EQ(zero.normalize(), 0.0f);
    EXPECT_EQ(zero, Vector3f(0, 0, 0));
    Vector2f v(3, 4);
    EXPECT_FLOAT_EQ(v.normalize(), 5);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_EQ(Vector2f(1, 2).perpLeft(), Vector2f(-2, 1));
    EXPECT_EQ(Vector2f(1, 2).perpRight(), Vector2f(2, -1));
}

TEST(Matrix, RowByRowConstructionAndTransform)
{
    const Matrix4f t(1, 0, 0, 10,
                     0, 1, 0, 20,
                     0, 0, 1, 30,
                     0, 0, 0, 1);
    EXPECT_EQ(t.getTranslation(), Vector3f(10, 20, 30));
    EXPECT_EQ(t[12], 10);
    ExpectNear(t * Vector3f(1, 2, 3), Vector3f(11, 22, 33));
    const Matrix4f twice = t * t;
    EXPECT_EQ(twice.getTranslation(), Vector3f(20, 40, 60));
    EXPECT_EQ(Matrix4f::IDENTITY * t, t);
    Matrix4f w = Matrix4f::IDENTITY;
    w[15] = 2;  // the w division is always done
    ExpectNear(w * Vector3f(4, 6, 8), Vector3f(2, 3, 4));
}

}  // namespace

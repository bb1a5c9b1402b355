/*
 * Checks the batches drawn for a model: lit faces, wireframe, normals, endpoints, and the overlay
 * for whatever lies beyond the build volume. Boxes of twelve triangles serve as models, so vertex
 * counts, areas and bounds can be worked out by hand. The draw settings choose which batches
 * appear, and some tests rely on their order in the list. ModelHash is tested beside them: it has
 * to change when a triangle or the bounds do.
 */
#include <gtest/gtest.h>

#include "DrawingChecks.h"
#include "geometry/Color.h"
#include "ui/draw/ModelDrawing.h"

namespace {

// Returns the first match or nullptr; the pointer is good only while list lives.
const DrawBatch* Find(const DrawList& list, DrawBatch::Primitive p, bool lit)
{
    for (const DrawBatch& b : list.batches)
        if (b.primitive == p && b.lit == lit)
            return &b;
    return nullptr;
}

TEST(ModelDrawingTest, FacesAreLitWithTheirNormalsInThePolygonColour)
{
    const StlModel box = BoxModel({0, 0, 0}, {10, 20, 5});
    DrawSettings s;
    // The first value in braces becomes the alpha of the diffuse colour, while the specular alpha
    // stays 1.
    const DrawList plain = BuildModelDrawing(box, s, {0.5f, false, 0.5f});
    ASSERT_EQ(plain.batches.size(), 1u) << "only faces by default";
    const DrawBatch& faces = plain.batches[0];
    EXPECT_EQ(faces.primitive, DrawBatch::Triangles);
    EXPECT_TRUE(faces.lit && faces.depthTest && faces.cullBack && faces.blend && faces.polygonOffset);
    EXPECT_EQ(faces.offset, 0.5f);
    ASSERT_EQ(faces.VertexCount(), 36u);
    ASSERT_EQ(faces.normals.size(), faces.positions.size());
    // Each triangle has three vertices of its own, so vertex 3 is the first corner of triangle 1,
    // and 3 * 4 + 2 = 14 is the z of the normal at vertex 4, its second corner. The facet's one
    // normal is repeated at its corners.
    EXPECT_EQ(faces.Position(3), box.triangles[1].V1);
    EXPECT_EQ(faces.normals[3 * 4 + 2], box.triangles[1].N.z);
    const RGBColor face = HSVtoRGB(s.PolygonHue, s.PolygonSat, s.PolygonVal);
    EXPECT_TRUE(ColourIs(faces.material.diffuse, {face.r, face.g, face.b, 0.5f}));
    EXPECT_TRUE(ColourIs(faces.material.specular, {s.Highlight, s.Highlight, s.Highlight, 1}));
    EXPECT_EQ(faces.material.shininess, 100);

    const DrawList selected = BuildModelDrawing(box, s, {1, true, 0.5f});
    const RGBColor raised = HSVtoRGB(s.PolygonHue + 0.5f, s.PolygonSat, s.PolygonVal);
    EXPECT_TRUE(ColourIs(selected.batches[0].material.diffuse, {raised.r, raised.g, raised.b, 1}));
    EXPECT_FALSE(SameColour(selected.batches[0].material.diffuse, faces.material.diffuse, 0.05f));
}

TEST(ModelDrawingTest, WireframeNormalsAndEndpointsAsTheSwitchesSay)
{
    const StlModel box = BoxModel({0, 0, 0}, {10, 10, 10});
    DrawSettings s;
    s.DisplayPolygons = false;
    s.DisplayWireframe = true;
    s.DisplayWireframeShaded = false;
    s.DisplayNormals = true;
    s.NormalsLength = 3;
    s.DisplayEndpoints = true;
    s.EndPointSize = 6;
    const DrawList list = BuildModelDrawing(box, s, {1, false, 0});
    EXPECT_EQ(Find(list, DrawBatch::Triangles, true), nullptr);

    const DrawBatch* lines = &list.batches.at(0);
    EXPECT_FALSE(lines->lit) << "unshaded wireframe";
    EXPECT_FALSE(lines->depthTest) << "without faces the depth test is off";
    // Edges are not shared: 12 triangles with 3 edges of 2 ends give 72 vertices, and an edge
    // between two triangles is drawn twice.
    EXPECT_EQ(lines->VertexCount(), 12u * 6) << "three edges per triangle";
    const RGBColor wire = HSVtoRGB(s.WireframeHue, s.WireframeSat, s.WireframeVal);
    EXPECT_TRUE(ColourIs(lines->color, {wire.r, wire.g, wire.b, 1}));

    // The normals follow the wireframe, and the endpoints come third. Each normal is a line from
    // the centroid, NormalsLength long: 12 * 2 = 24 vertices.
    const DrawBatch& normals = list.batches.at(1);
    ASSERT_EQ(normals.VertexCount(), 24u);
    const Triangle& t = box.triangles[0];
    const Vector3f centroid = (t.V1 + t.V2 + t.V3) / 3.0f;
    EXPECT_EQ(normals.Position(0), centroid);
    EXPECT_NEAR((normals.Position(1) - normals.Position(0)).length(), 3, 1e-5f);

    const DrawBatch& points = list.batches.at(2);
    EXPECT_EQ(points.primitive, DrawBatch::Points);
    EXPECT_EQ(points.size, 6);
    EXPECT_EQ(points.VertexCount(), 36u);

    s.DisplayWireframeShaded = true;
    s.DisplayPolygons = true;
    const DrawList shaded = BuildModelDrawing(box, s, {0.25f, false, 0});
    const DrawBatch* lit = Find(shaded, DrawBatch::Lines, true);
    ASSERT_NE(lit, nullptr);
    EXPECT_TRUE(lit->depthTest);
    EXPECT_EQ(lit->normals.size(), lit->positions.size());
    EXPECT_TRUE(ColourIs(lit->material.diffuse, {wire.r, wire.g, wire.b, 0.25f}));
}

TEST(ModelDrawingTest, HashChangesWithAnyTriangleAndTheBounds)
{
    StlModel box = BoxModel({0, 0, 0}, {10, 10, 10});
    const uint64_t h = ModelHash(box);
    // A second box built from the same numbers must hash alike, so the hash may depend only on the
    // contents, not on where the model is stored.
    EXPECT_EQ(ModelHash(BoxModel({0, 0, 0}, {10, 10, 10})), h);
    box.triangles[7].V2.x += 0.001f;
    EXPECT_NE(ModelHash(box), h);
    // Undo the triangle edit, so that the bounds alone differ.
    box = BoxModel({0, 0, 0}, {10, 10, 10});
    box.Max.z = 11;
    EXPECT_NE(ModelHash(box), h);
}

}  // namespace

namespace {

// The area of a batch's triangles, and the bounds of its corners.
double Area(const DrawBatch& b, Vector3f& low, Vector3f& high)
{
    // Half the length of the cross product is a triangle's area whichever way it winds. The bounds
    // start inside out so that the first corner replaces them; without triangles they stay so.
    double area = 0;
    low = Vector3f(1e9f, 1e9f, 1e9f);
    high = Vector3f(-1e9f, -1e9f, -1e9f);
    for (size_t i = 0; i + 2 < b.VertexCount(); i += 3) {
        const Vector3f a = b.Position(i), c = b.Position(i + 1), d = b.Position(i + 2);
        area += 0.5 * double((c - a).cross(d - a).length());
        for (const Vector3f& p : {a, c, d})
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], p[k]);
                high[k] = std::max(high[k], p[k]);
            }
    }
    return area;
}

}  // namespace

TEST(ModelDrawingTest, TheOutsideOfTheBuildVolumeIsCutOutExactly)
{
    // The overlay holds surface only, with no cap where the cut passes through the solid: the
    // first box gives 4000 + 2000 + 200 = 6200, and a cap at x = 200 would add another 20 x 10. A
    // box that just fills the volume counts as inside.
    const Vector3f volume(200, 200, 140);
    struct Case {
        const char* what;
        Vector3f lo, hi;
        Matrix4f placement;
        double area;  // of the faces beyond the volume
        Vector3f low, high;
    } cases[] = {
        // 100 mm past x = 200: top and bottom 100 x 20, sides 100 x 10, the end 20 x 10.
        {"too long", {0, 0, 0}, {300, 20, 10}, Matrix4f(), 2 * 2000 + 2 * 1000 + 200, {200, 0, 0}, {300, 20, 10}},
        {"fits", {0, 0, 0}, {200, 200, 140}, Matrix4f(), 0, {}, {}},
        // Placed 10 mm below the bed: the bottom 20 x 20 and four sides 20 x 10.
        {"sunk", {0, 0, 0}, {20, 20, 30}, Matrix4f(1, 0, 0, 5, 0, 1, 0, 5, 0, 0, 1, -10, 0, 0, 0, 1),
         400 + 4 * 200, {5, 5, -10}, {25, 25, 0}},
    };
    for (const Case& c : cases) {
        const DrawList list = BuildOutsideVolumeDrawing(BoxModel(c.lo, c.hi), c.placement, volume);
        if (c.area == 0) {
            EXPECT_TRUE(list.batches.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(list.batches.size(), 1u) << c.what;
        const DrawBatch& b = list.batches[0];
        EXPECT_TRUE(ColourIs(b.color, kOutsideVolumeColour)) << c.what;
        EXPECT_TRUE(b.depthTest && b.polygonOffset && b.offset < 0) << "drawn over the model's faces: " << c.what;
        Vector3f low, high;
        EXPECT_NEAR(Area(b, low, high), c.area, 0.2) << c.what;  // the cut lies a micrometre outside
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(low[k], c.low[k], 0.01f) << c.what << " axis " << k;
            EXPECT_NEAR(high[k], c.high[k], 0.01f) << c.what << " axis " << k;
        }
    }
}

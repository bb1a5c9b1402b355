/*
 * Turns a triangle model into draw batches and computes a hash that identifies its geometry.
 * BuildModelDrawing adds faces, wireframe, normals and corner points in that order, each behind
 * its own display switch, and leaves them in model coordinates. BuildOutsideVolumeDrawing instead
 * moves the triangles to the bed first and uses KeepWhere to cut out the parts that stick out of
 * the build volume.
 */
#include "ui/draw/ModelDrawing.h"

#include <functional>
#include <vector>
#include <string_view>

#include "geometry/Color.h"

namespace {

RGBA WithAlpha(const RGBColor& c, float a) { return {c.r, c.g, c.b, a}; }

void AddNormal(DrawBatch& b, const Vector3f& n)
{
    b.normals.push_back(n.x);
    b.normals.push_back(n.y);
    b.normals.push_back(n.z);
}

}  // namespace

uint64_t ModelHash(const StlModel& model)
{
    // Padding bytes could differ between equal triangles and so change the hash; a new member that
    // alters the size stops the build here.
    static_assert(sizeof(Triangle) == 13 * 4, "triangles are hashed as plain bytes");
    const std::string_view bytes(reinterpret_cast<const char*>(model.triangles.data()),
                                 model.triangles.size() * sizeof(Triangle));
    // std::hash promises equal results only within one run of the program, so this value must not
    // be saved and compared later.
    uint64_t h = std::hash<std::string_view>()(bytes);
    const float bounds[6] = {model.Min.x, model.Min.y, model.Min.z, model.Max.x, model.Max.y, model.Max.z};
    // Mixing in shifted copies of h makes the result depend on the order of the two hashes, which
    // a plain exclusive or would not.
    h ^= std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(bounds), sizeof bounds)) +
         0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

DrawList BuildModelDrawing(const StlModel& model, const DrawSettings& s, const ModelStyle& style)
{
    DrawList list;
    // Highlighting shifts the hue of faces and wireframe by 0.5; normals and endpoints keep their
    // colours.
    const float raise = style.highlighted ? 0.5f : 0.0f;
    const RGBColor face = HSVtoRGB(s.PolygonHue + raise, s.PolygonSat, s.PolygonVal);
    Material material;
    material.diffuse = WithAlpha(face, style.opacity);
    material.specular = {s.Highlight, s.Highlight, s.Highlight, 1};
    material.shininess = 100;
    const std::vector<Triangle>& tris = model.triangles;

    if (s.DisplayPolygons) {
        DrawBatch faces;
        faces.primitive = DrawBatch::Triangles;
        faces.lit = true;
        faces.material = material;
        faces.depthTest = faces.cullBack = faces.blend = true;
        // The depth offset keeps the faces from fighting with lines and overlays that lie in the
        // same plane.
        faces.polygonOffset = true;
        faces.offset = style.offset;
        faces.smoothPoints = true;
        faces.positions.reserve(tris.size() * 9);
        faces.normals.reserve(tris.size() * 9);
        for (const Triangle& t : tris)
            for (const Vector3f* v : {&t.V1, &t.V2, &t.V3}) {
                faces.Add(*v);
                // All three corners take the triangle's own normal, which gives flat shading.
                // Normals must match positions one for one.
                AddNormal(faces, t.N);
            }
        list.Add(std::move(faces));
    }
    // The faces leave the depth test on for the lines and points after them.
    const bool depth = s.DisplayPolygons;
    if (s.DisplayWireframe) {
        const RGBColor wire = HSVtoRGB(s.WireframeHue + raise, s.WireframeSat, s.WireframeVal);
        DrawBatch lines;
        lines.primitive = DrawBatch::Lines;
        lines.depthTest = depth;
        lines.lit = s.DisplayWireframeShaded;
        // The material serves the shaded wireframe and the plain colour the unshaded one, so both
        // are set.
        lines.material = material;
        lines.material.diffuse = WithAlpha(wire, style.opacity);
        lines.color = WithAlpha(wire, 1);
        // Three edges of two ends with three coordinates each make 18 floats. An edge shared by
        // two triangles is drawn twice.
        lines.positions.reserve(tris.size() * 18);
        for (const Triangle& t : tris) {
            AddLoop(lines, {t.V1, t.V2, t.V3});
            // AddLoop turns three corners into six line ends, and each needs a normal.
            if (lines.lit)
                for (int k = 0; k < 6; ++k)
                    AddNormal(lines, t.N);
        }
        list.Add(std::move(lines));
    }
    if (s.DisplayNormals) {
        DrawBatch normals;
        normals.primitive = DrawBatch::Lines;
        normals.depthTest = depth;
        normals.color = WithAlpha(HSVtoRGB(s.NormalsHue, s.NormalsSat, s.NormalsVal), 1);
        for (const Triangle& t : tris) {
            // The line starts at the triangle's centroid and is NormalsLength long if N has unit
            // length.
            const Vector3f centroid = (t.V1 + t.V2 + t.V3) / 3.0f;
            normals.Add(centroid);
            normals.Add(centroid + t.N * s.NormalsLength);
        }
        list.Add(std::move(normals));
    }
    if (s.DisplayEndpoints) {
        DrawBatch points;
        points.primitive = DrawBatch::Points;
        points.depthTest = depth;
        points.size = s.EndPointSize;
        points.smoothPoints = true;
        points.color = WithAlpha(HSVtoRGB(s.EndpointsHue, s.EndpointsSat, s.EndpointsVal), 1);
        for (const Triangle& t : tris)
            for (const Vector3f* v : {&t.V1, &t.V2, &t.V3})
                points.Add(*v);
        list.Add(std::move(points));
    }
    return list;
}

DrawList BuildModelBox(const StlModel& model) { return BoxDrawing(model.Min, model.Max); }

namespace {

// The part of a convex polygon where f >= 0, f linear in space (one step of
// Sutherland and Hodgman's clipping).
template <class F>
std::vector<Vector3f> KeepWhere(const std::vector<Vector3f>& polygon, F f)
{
    // Walks the edges in order, so the winding is kept. A triangle comes back with no corners,
    // unchanged, or cut to three or four; an empty polygon gives an empty result.
    std::vector<Vector3f> out;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Vector3f& a = polygon[i];
        const Vector3f& b = polygon[(i + 1) % polygon.size()];
        const float fa = f(a), fb = f(b);
        if (fa >= 0)
            out.push_back(a);
        // Here the edge crosses f = 0. With fa = 1 and fb = -3 the new corner lies 1 / (1 + 3) =
        // 0.25 of the way from a to b. The signs differ, so the divisor cannot be zero.
        if ((fa >= 0) != (fb >= 0))
            out.push_back(a + (b - a) * (fa / (fa - fb)));
    }
    return out;
}

}  // namespace

// The result is in bed coordinates, as toBed is already applied to the corners; drawing it under
// the model's transform would move it twice.
DrawList BuildOutsideVolumeDrawing(const StlModel& model, const Matrix4f& toBed, const Vector3f& volume)
{
    // A hair of tolerance: a model laid flat on the bed sits at z 0 exactly.
    constexpr float kSlack = 0.001f;
    auto inside = [&](const Vector3f& p) {
        return p.x >= -kSlack && p.y >= -kSlack && p.z >= -kSlack && p.x <= volume.x + kSlack &&
               p.y <= volume.y + kSlack && p.z <= volume.z + kSlack;
    };
    DrawList list;
    DrawBatch faces;
    faces.primitive = DrawBatch::Triangles;
    faces.color = kOutsideVolumeColour;
    faces.depthTest = true;
    faces.polygonOffset = true;
    faces.offset = -1;  // in front of the model's own faces
    for (const Triangle& t : model.triangles) {
        const std::vector<Vector3f> corners = {toBed * t.V1, toBed * t.V2, toBed * t.V3};
        // The volume is convex, so a triangle with all three corners inside lies wholly inside.
        // The reverse does not hold: one with every corner outside may still cross the volume,
        // which is why the rest are clipped.
        if (inside(corners[0]) && inside(corners[1]) && inside(corners[2]))
            continue;
        // The triangle beyond each of the volume's six faces; where two of
        // those overlap (beyond an edge) the piece is drawn twice, alike.
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side) {
                const std::vector<Vector3f> piece = KeepWhere(corners, [&](const Vector3f& p) {
                    // Positive beyond the face being tested: in a volume 200 wide, x = 210 gives
                    // 9.999 on the far side and x = -5 gives 4.999 on the near side. The slack is
                    // the same as in the inside test.
                    return side == 0 ? -p[axis] - kSlack : p[axis] - volume[axis] - kSlack;
                });
                // Splits the convex piece into a fan around its first corner: four corners give
                // triangles 0-1-2 and 0-2-3, and an empty piece gives none.
                for (size_t k = 1; k + 1 < piece.size(); ++k) {
                    faces.Add(piece[0]);
                    faces.Add(piece[k]);
                    faces.Add(piece[k + 1]);
                }
            }
    }
    // A model that fits the volume yields an empty list.
    if (!faces.Empty())
        list.Add(std::move(faces));
    return list;
}

/*
 * Converts between the plane's indexed polygons and trees of nested rings. OutlineLayer copies the
 * coordinates of each polygon into a ring of its own and lets Insert find its place.
 * AppendBoundary goes the other way, flattening trees into index lists over one shared point
 * array.
 */
#include "slicer/ShellLayers.h"

#include <memory>

#include "slicer/CuttingPlane.h"

namespace {

void AppendTree(const PolyLib::Polygon2f& polygon, std::vector<Poly>& polys, std::vector<Vector2f>& points)
{
    Poly poly;
    poly.hole = polygon.hole;
    for (const Vector2f& v : polygon.vertices) {
        // The index is taken before the push, so it names the slot v is about to fill, even when
        // points already holds other rings.
        poly.points.push_back(static_cast<int>(points.size()));
        points.push_back(v);
    }
    polys.push_back(std::move(poly));
    for (const auto& island : polygon.islands)
        AppendTree(*island, polys, points);
    for (const auto& hole : polygon.holes)
        AppendTree(*hole, polys, points);
}

}  // namespace

PolyLib::PolygonLayer OutlineLayer(CuttingPlane& plane)
{
    // Outlines go in first, so that every hole then finds the outline around it.
    PolyLib::PolygonLayer outline;
    outline.Z = plane.Z;
    // The passes below select by the hole flag, so it must be set for all polygons first.
    for (Poly& polygon : plane.polygons)
        plane.CalcHoleAndCenter(polygon);
    for (int pass = 0; pass < 2; ++pass) {
        bool holes = pass == 1;
        for (size_t i = 0; i < plane.polygons.size(); ++i) {
            if (plane.polygons[i].hole != holes)
                continue;
            auto p = std::make_unique<PolyLib::Polygon2f>();
            for (int index : plane.polygons[i].points)
                p->vertices.push_back(plane.vertices[index]);
            p->hole = holes;
            // Nesting reorders the rings; index still leads back to the source polygon.
            p->index = static_cast<int>(i);
            PolyLib::Insert(std::move(p), outline.polygons);
        }
    }
    return outline;
}

void AppendBoundary(const PolyLib::PolygonLayer& layer, std::vector<Poly>& polys, std::vector<Vector2f>& points)
{
    for (const auto& tree : layer.polygons)
        AppendTree(*tree, polys, points);
}

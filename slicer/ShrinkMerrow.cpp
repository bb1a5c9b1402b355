#include <memory>

#include "slicer/CuttingPlane.h"
#include "slicer/ShrinkMaterial.h"

namespace {

// Appends a polygon tree to the infill boundary: the polygon, then its
// islands, then its holes, each recursively.
void AppendBoundary(const PolyLib::Polygon2f& polygon, std::vector<Poly>& polys, std::vector<Vector2f>& points)
{
    Poly poly;
    poly.hole = polygon.hole;
    for (const Vector2f& v : polygon.vertices) {
        poly.points.push_back(static_cast<int>(points.size()));
        points.push_back(v);
    }
    polys.push_back(std::move(poly));
    for (const auto& island : polygon.islands)
        AppendBoundary(*island, polys, points);
    for (const auto& hole : polygon.holes)
        AppendBoundary(*hole, polys, points);
}

}  // namespace

PolyLib::PolygonLayer CuttingPlane::ShrinkLayer(const PolyLib::PolygonLayer& layer, float x) const
{
    PolyLib::PolygonLayer shrunk;
    shrunk.Z = Z;
    for (const auto& polygon : layer.polygons) {
        PolyLib::PolygonList unused;
        PolyLib::Shrink(*polygon, x, unused, shrunk.polygons);
    }
    return shrunk;
}

void CuttingPlane::ShrinkMerrow(float extrudedMaterialWidth, int shellCount)
{
    // Layer 0 is the outline itself, nested into trees: outlines go in first,
    // so that every hole then finds the outline around it.
    PolyLib::PolygonLayer outline;
    outline.Z = Z;
    for (Poly& polygon : polygons)
        CalcHoleAndCenter(polygon);
    for (int pass = 0; pass < 2; ++pass) {
        bool holes = pass == 1;
        for (size_t i = 0; i < polygons.size(); ++i) {
            if (polygons[i].hole != holes)
                continue;
            auto p = std::make_unique<PolyLib::Polygon2f>();
            for (int index : polygons[i].points)
                p->vertices.push_back(vertices[index]);
            p->hole = holes;
            p->index = static_cast<int>(i);
            PolyLib::Insert(std::move(p), outline.polygons);
        }
    }
    shells.push_back(std::move(outline));

    LayerMaterial material(polygons, vertices);
    shells.push_back(ShrinkLayer(shells.back(), extrudedMaterialWidth * 0.5f));
    material.Trim(shells.back().polygons);
    // Once a layer has shrunk to nothing, every further one is empty as well:
    // one empty layer prints and bounds exactly what any number of them would,
    // and a huge shell count from a settings file then costs nothing.
    for (int s = 0; s < shellCount && !shells.back().polygons.empty(); ++s) {
        shells.push_back(ShrinkLayer(shells.back(), extrudedMaterialWidth));
        material.Trim(shells.back().polygons);
    }

    for (const auto& tree : shells.back().polygons)
        AppendBoundary(*tree, offsetPolygons, offsetVertices);
}

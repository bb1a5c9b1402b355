/*
 * Flattens a layer's outlines into point pairs, one pair per edge, without keeping which ring they
 * came from. Shell polygons are walked as trees, while the fallback rings are first looked up
 * through their vertex indices; both end in the same ring routine.
 */
#include "gcode/LayerSegments.h"

#include "slicer/CuttingPlane.h"

namespace {

// Corners 0, 1, 2 give the edges 0-1, 1-2 and 2-0: the modulo closes the ring, and an empty one
// adds nothing.
void AddRing(const std::vector<Vector2f>& corners, float z, std::vector<Vector3f>& out)
{
    const size_t n = corners.size();
    for (size_t j = 0; j < n; ++j) {
        const Vector2f& a = corners[j];
        const Vector2f& b = corners[(j + 1) % n];
        out.emplace_back(a.x, a.y, z);
        out.emplace_back(b.x, b.y, z);
    }
}

void AddTree(const PolyLib::Polygon2f& polygon, float z, std::vector<Vector3f>& out)
{
    AddRing(polygon.vertices, z, out);
    for (const auto& island : polygon.islands)
        AddTree(*island, z, out);
    for (const auto& hole : polygon.holes)
        AddTree(*hole, z, out);
}

void AddOffsetRings(const CuttingPlane& plane, float z, std::vector<Vector3f>& out)
{
    std::vector<Vector2f> corners;
    for (const Poly& poly : plane.offsetPolygons) {
        corners.clear();
        bool valid = true;
        // Corners are collected before anything is added, so a bad index halfway leaves no partial
        // ring in the output.
        for (int index : poly.points) {
            if (index < 0 || static_cast<size_t>(index) >= plane.offsetVertices.size()) {
                valid = false;  // a broken ring is left out rather than read out of bounds
                break;
            }
            corners.push_back(plane.offsetVertices[static_cast<size_t>(index)]);
        }
        if (valid)
            AddRing(corners, z, out);
    }
}

}  // namespace

LayerSegments GatherLayerSegments(const CuttingPlane& plane, const std::vector<Vector2f>& infill,
                                  float z)
{
    LayerSegments segments;
    if (!plane.shells.empty()) {
        // Of four shell layers this takes 1 and 2; one or two layers give no shells, without
        // falling back to the offset rings.
        for (size_t layer = 1; layer + 1 < plane.shells.size(); ++layer) {
            const PolyLib::PolygonLayer& shell = plane.shells[layer];
            for (const auto& polygon : shell.polygons)
                AddTree(*polygon, shell.Z, segments.shells);
        }
    } else {
        AddOffsetRings(plane, z, segments.shells);
    }
    const size_t pairs = infill.size() / 2;
    segments.infill.reserve(pairs * 2);
    for (size_t k = 0; k < pairs * 2; ++k)
        segments.infill.emplace_back(infill[k].x, infill[k].y, z);
    return segments;
}

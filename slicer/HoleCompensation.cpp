#include "slicer/HoleCompensation.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "common/Diagnostics.h"
#include "slicer/ClipperPaths.h"
#include "slicer/CuttingPlane.h"

namespace {

// Sharp corners stay sharp, as a drilled or printed square hole has them;
// rings that approximate circles grow as circles.
constexpr double kMiterLimit = 2.0;

bool InsideRing(const CuttingPlane& plane, const Poly& ring, const Vector2f& p)
{
    bool inside = false;
    const size_t n = ring.points.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++)
        if (PolyLib::CrossesRayRight(plane.vertices[size_t(ring.points[j])], plane.vertices[size_t(ring.points[i])], p))
            inside = !inside;
    return inside;
}

// The grown (or shrunk) area of the given rings, as one offset: what meets merges.
ClipperLib::Paths Offset(ClipperLib::Paths rings, double distance)
{
    for (ClipperLib::Path& ring : rings)
        if (!ClipperLib::Orientation(ring))
            ClipperLib::ReversePath(ring);  // every ring as an area to grow
    ClipperLib::ClipperOffset offset(kMiterLimit);
    offset.AddPaths(rings, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths out;
    offset.Execute(out, distance * ClipperGrid::kUnitsPerMm);
    return out;
}

}  // namespace

void CompensateHoles(CuttingPlane& plane, float distance)
{
    if (!(std::fabs(distance) > 0) || !std::isfinite(distance))
        return;
    std::vector<Poly> outlines, holes;
    for (const Poly& ring : plane.polygons) {
        bool valid = ring.points.size() >= 3;
        for (int index : ring.points)
            valid = valid && index >= 0 && size_t(index) < plane.vertices.size();
        if (!valid) {
            outlines.push_back(ring);  // left as it is, for the shells to judge
            continue;
        }
        const Vector2f probe = plane.vertices[size_t(ring.points[0])];
        int around = 0;
        for (const Poly& other : plane.polygons)
            if (&other != &ring && InsideRing(plane, other, probe))
                ++around;
        (around % 2 == 1 ? holes : outlines).push_back(ring);
    }
    if (holes.empty())
        return;

    const ClipperGrid grid = ClipperGrid::Around(plane.vertices);
    ClipperLib::Paths changed;
    try {
        if (distance > 0) {
            changed = Offset(grid.Rings(holes, plane.vertices), distance);
        } else {
            for (const Poly& hole : holes) {
                const ClipperLib::Paths ring = grid.Rings({hole}, plane.vertices);
                ClipperLib::Paths shrunk = Offset(ring, distance);
                const ClipperLib::Paths& kept = shrunk.empty() ? ring : shrunk;
                changed.insert(changed.end(), kept.begin(), kept.end());
            }
        }
    } catch (const std::exception& e) {
        // A guard only: the grid keeps far inside the library's range.
        DiagPrintf("Holes of the layer at z=%g could not be compensated: %s\n", plane.Z, e.what());
        return;
    }

    plane.polygons = std::move(outlines);
    for (const ClipperLib::Path& path : changed) {
        if (path.size() < 3)
            continue;
        Poly ring;
        for (const ClipperLib::IntPoint& q : path) {
            ring.points.push_back(int(plane.vertices.size()));
            plane.vertices.push_back(grid.FromGrid(q));
        }
        // The library's areas run counter-clockwise, as this slicer's holes do.
        if (!ClipperLib::Orientation(path))
            std::reverse(ring.points.begin(), ring.points.end());
        plane.polygons.push_back(std::move(ring));
    }
}

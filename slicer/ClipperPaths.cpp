/*
 * Carries float outlines onto the clipping library's integer grid and merges them there into one
 * region. Around picks the origin that conversions both ways use, so results must go back through
 * the same grid. Rings tests each point with OnGrid before ToGrid, and MaterialRegion unites the
 * rings that pass.
 */
#include "slicer/ClipperPaths.h"

#include <algorithm>
#include <cmath>

#include "slicer/CuttingPlane.h"

ClipperGrid ClipperGrid::Around(const std::vector<Vector2f>& points)
{
    ClipperGrid grid;
    bool any = false;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (const Vector2f& p : points) {
        // One NaN or infinity would otherwise spoil the origin for all points.
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            continue;
        x0 = any ? std::min(x0, double(p.x)) : p.x;
        x1 = any ? std::max(x1, double(p.x)) : p.x;
        y0 = any ? std::min(y0, double(p.y)) : p.y;
        y1 = any ? std::max(y1, double(p.y)) : p.y;
        any = true;
    }
    // A span of 10.2 to 15.5 has its middle at 12.85 and gives 12; without a finite point the
    // origin stays 0.
    grid.originX = std::floor((x0 + x1) * 0.5);
    grid.originY = std::floor((y0 + y1) * 0.5);
    return grid;
}

bool ClipperGrid::OnGrid(const Vector2f& p) const
{
    // Far inside the library's range, and far outside any printer.
    const double kFarthest = 1e9;
    // A NaN fails these comparisons, so it is refused like an infinity.
    return std::fabs(p.x - originX) < kFarthest && std::fabs(p.y - originY) < kFarthest;
}

ClipperLib::IntPoint ClipperGrid::ToGrid(const Vector2f& p) const
{
    // The range is not checked here. With originX 12, an x of 12.5 becomes 5000000.
    return ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(std::llround((p.x - originX) * kUnitsPerMm)),
                                static_cast<ClipperLib::cInt>(std::llround((p.y - originY) * kUnitsPerMm)));
}

Vector2f ClipperGrid::FromGrid(const ClipperLib::IntPoint& p) const
{
    return Vector2f(static_cast<float>(originX + double(p.X) / kUnitsPerMm),
                    static_cast<float>(originY + double(p.Y) / kUnitsPerMm));
}

ClipperLib::Paths ClipperGrid::Rings(const std::vector<Poly>& polys, const std::vector<Vector2f>& points) const
{
    ClipperLib::Paths paths;
    paths.reserve(polys.size());
    for (const Poly& poly : polys) {
        ClipperLib::Path path;
        path.reserve(poly.points.size());
        bool valid = true;
        for (int index : poly.points) {
            if (index < 0 || static_cast<size_t>(index) >= points.size() || !OnGrid(points[size_t(index)])) {
                valid = false;  // a broken ring is left out rather than guessed at
                break;
            }
            path.push_back(ToGrid(points[static_cast<size_t>(index)]));
        }
        // Dropped rings leave no placeholder, so a path's index need not match its poly's.
        if (valid && path.size() >= 3)
            paths.push_back(std::move(path));
    }
    return paths;
}

ClipperLib::Paths MaterialRegion(const ClipperGrid& grid, const std::vector<Poly>& polys,
                                 const std::vector<Vector2f>& points)
{
    ClipperLib::Paths material;
    ClipperLib::Clipper merge;
    merge.AddPaths(grid.Rings(polys, points), ClipperLib::ptSubject, true);
    // Even-odd: a point inside both an outline and a ring nested in it lies in two rings, so it is
    // not material.
    merge.Execute(ClipperLib::ctUnion, material, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    return material;
}

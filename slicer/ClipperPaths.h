#pragma once
#include <clipper.hpp>
#include <vector>

#include "geometry/Vector2f.h"

struct Poly;

// Millimetres to the polygon-clipping library's integer grid and back: steps
// of 0.1 micrometre, counted from an origin near the middle of the layer. The
// library computes exactly (64-bit, 128-bit where needed) on that grid, which
// is what makes its unions and offsets robust; with the origin in the middle,
// parts up to about 200 mm across stay in its faster 64-bit range.
class ClipperGrid {
public:
    static constexpr double kUnitsPerMm = 1e7;

    // A grid whose origin is the middle of the points' bounding box.
    static ClipperGrid Around(const std::vector<Vector2f>& points);

    // Whether p is finite and near enough to the origin to be put on the grid.
    bool OnGrid(const Vector2f& p) const;
    ClipperLib::IntPoint ToGrid(const Vector2f& p) const;
    Vector2f FromGrid(const ClipperLib::IntPoint& p) const;
    static ClipperLib::cInt Length(double mm) { return static_cast<ClipperLib::cInt>(mm * kUnitsPerMm + 0.5); }

    // One closed path per ring of polys over points.
    ClipperLib::Paths Rings(const std::vector<Poly>& polys, const std::vector<Vector2f>& points) const;

private:
    double originX = 0, originY = 0;
};

// The area inside an odd number of the rings of polys over points, as the
// library's normalised rings (outlines counter-clockwise, holes clockwise),
// whatever way the cut happened to orient each ring.
ClipperLib::Paths MaterialRegion(const ClipperGrid& grid, const std::vector<Poly>& polys,
                                 const std::vector<Vector2f>& points);

#pragma once
#include <clipper.hpp>
#include <vector>

#include "geometry/Vector2f.h"

struct Poly;

// Millimetres to the polygon-clipping library's integer grid and back: 10^7
// units to the millimetre (steps of 0.1 nanometre), counted from an origin
// near the middle of the layer. The library computes exactly on that grid
// (64-bit, 128-bit where needed), which is what makes its unions and offsets
// robust. The step is far below a float's own at printer sizes (0.12 nm at
// 1 mm, 15 nm at 200 mm), so every float coordinate of 1 mm and more comes
// back from the grid exactly as it went in, and a ring the library leaves
// alone is the ring it was given. The price: the library's faster 64-bit
// arithmetic holds to +-1.07e9 units, 107 mm from the origin, so a part more
// than 214 mm across is offset with its slower 128-bit arithmetic (correctly,
// only slower). 10^4 units (0.1 micrometre) would keep any part in the fast
// range but move every corner by up to 50 nm, and so every offset shell.
class ClipperGrid {
public:
    static constexpr double kUnitsPerMm = 1e7;

    // A grid whose origin is the middle of the points' bounding box.
    static ClipperGrid Around(const std::vector<Vector2f>& points);

    // Whether p is finite and near enough to the origin to be put on the grid.
    bool OnGrid(const Vector2f& p) const;
    ClipperLib::IntPoint ToGrid(const Vector2f& p) const;
    Vector2f FromGrid(const ClipperLib::IntPoint& p) const;
    // The point in millimetres without rounding to float.
    void FromGrid(const ClipperLib::IntPoint& p, double& x, double& y) const
    {
        x = originX + double(p.X) / kUnitsPerMm;
        y = originY + double(p.Y) / kUnitsPerMm;
    }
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

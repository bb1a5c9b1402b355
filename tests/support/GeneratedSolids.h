#pragma once
// Small closed meshes whose surfaces are known exactly, for checking slices,
// skins and holes against the geometry rather than against the slicer.
// Every facet winds counter-clockwise seen from outside the material.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "StlWriter.h"
#include "geometry/StlModel.h"
#include "geometry/Triangle.h"

namespace solids {

constexpr double kPi = 3.14159265358979323846;

inline Triangle Facet(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    Triangle t;
    t.V1 = a;
    t.V2 = b;
    t.V3 = c;
    t.N = (b - a).cross(c - a).getNormalized();
    return t;
}

// The quad a b c d (counter-clockwise from outside) as two facets.
inline void Quad(std::vector<Triangle>& out, const Vector3f& a, const Vector3f& b, const Vector3f& c,
                 const Vector3f& d)
{
    out.push_back(Facet(a, b, c));
    out.push_back(Facet(a, c, d));
}

inline StlModel ModelOf(std::vector<Triangle> facets)
{
    StlModel m;
    m.triangles = std::move(facets);
    Vector3f lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    for (const Triangle& t : m.triangles)
        for (const Vector3f* v : {&t.V1, &t.V2, &t.V3})
            for (int j = 0; j < 3; ++j) {
                lo[j] = std::min(lo[j], (*v)[j]);
                hi[j] = std::max(hi[j], (*v)[j]);
            }
    m.Min = lo;
    m.Max = hi;
    m.Center = (lo + hi) * 0.5f;
    return m;
}

// A block 30 x 20 x 4 mm with a block 15 x 20 x 4 on its left half: the
// step's face at z 4 over x 15..30 and the top at z 8 over x 0..15 face up.
inline StlModel SteppedBlock()
{
    // The L-shaped profile in x and z, counter-clockwise seen from -y.
    // (0, 4) splits the left wall where the end faces' fans meet it.
    const float px[7] = {0, 30, 30, 15, 15, 0, 0}, pz[7] = {0, 0, 4, 4, 8, 8, 4};
    std::vector<Triangle> f;
    const float y0 = 0, y1 = 20;
    for (int i = 0; i < 7; ++i) {  // the walls round the profile
        const int j = (i + 1) % 7;
        Quad(f, {px[i], y0, pz[i]}, {px[i], y1, pz[i]}, {px[j], y1, pz[j]}, {px[j], y0, pz[j]});
    }
    // The two end faces: the profile as (0,0) (30,0) (30,4) (15,4) (0,4) and
    // (0,4) (15,4) (15,8) (0,8), fanned; seen from -y for y0, mirrored for y1.
    const Vector3f a(0, 0, 0), b(30, 0, 0), c(30, 0, 4), d(15, 0, 4), e(0, 0, 4), g(15, 0, 8), h(0, 0, 8);
    auto at = [](Vector3f v, float y) { v.y = y; return v; };
    for (const auto& t : {std::array<Vector3f, 3>{a, b, c}, {a, c, d}, {a, d, e}, {e, d, g}, {e, g, h}}) {
        f.push_back(Facet(at(t[0], y0), at(t[1], y0), at(t[2], y0)));
        f.push_back(Facet(at(t[0], y1), at(t[2], y1), at(t[1], y1)));
    }
    return ModelOf(std::move(f));
}

// A 20 x 20 x 10 box with a closed 12 x 12 hollow from z 3.1 to 6.9: the
// hollow's floor faces up, its ceiling (the lid's underside) faces down.
inline StlModel LiddedBox()
{
    std::vector<Triangle> f = BoxFacets(Vector3f(0, 0, 0), Vector3f(20, 20, 10));
    for (Triangle t : BoxFacets(Vector3f(4, 4, 3.1f), Vector3f(16, 16, 6.9f))) {
        std::swap(t.V2, t.V3);  // the hollow's walls face into it
        t.N = -t.N;
        f.push_back(t);
    }
    return ModelOf(std::move(f));
}

// A 60 x 20 x 3.2 plate with round holes of 3, 6 and 12 mm at x 10, 30, 50,
// y 10, each the middle of a 20 mm square tile; every hole has `sides`
// corners on its true circle.
struct PlateHole {
    float x, y, radius;
};
inline std::vector<PlateHole> PlateHoles() { return {{10, 10, 1.5f}, {30, 10, 3.0f}, {50, 10, 6.0f}}; }

inline StlModel HolePlate(int sides = 128)
{
    const float z0 = 0, z1 = 3.2f, half = 10;
    std::vector<Triangle> f;
    const std::vector<PlateHole> holes = PlateHoles();
    for (size_t k = 0; k < holes.size(); ++k) {
        const PlateHole& hole = holes[k];
        for (int i = 0; i < sides; ++i) {
            const double a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
            auto circle = [&](double a, float z) {
                return Vector3f(hole.x + hole.radius * float(std::cos(a)), hole.y + hole.radius * float(std::sin(a)), z);
            };
            // The tile's square edge seen along the same direction.
            auto square = [&](double a, float z) {
                const double c = std::cos(a), s = std::sin(a), m = std::max(std::fabs(c), std::fabs(s));
                return Vector3f(hole.x + half * float(c / m), hole.y + half * float(s / m), z);
            };
            Quad(f, circle(a0, z1), square(a0, z1), square(a1, z1), circle(a1, z1));  // top
            Quad(f, circle(a1, z0), square(a1, z0), square(a0, z0), circle(a0, z0));  // bottom
            Quad(f, circle(a1, z0), circle(a0, z0), circle(a0, z1), circle(a1, z1));  // the hole's wall
            // The plate's outer walls: every tile side but those shared with a neighbour.
            const Vector3f s0 = square(a0, z0), s1 = square(a1, z0);
            const bool left = s0.x == hole.x - half && s1.x == hole.x - half;
            const bool right = s0.x == hole.x + half && s1.x == hole.x + half;
            const bool shared = (left && k > 0) || (right && k + 1 < holes.size());
            if (!shared)
                Quad(f, s0, s1, square(a1, z1), square(a0, z1));
        }
    }
    return ModelOf(std::move(f));
}

// A cylinder of radius 8 round (9, 9) from z 0 to 4 under a half sphere of
// the same radius (top at z 12); every facet of the dome faces up.
inline StlModel DomedCylinder(int sides = 96, int rings = 24)
{
    const float cx = 9, cy = 9, r = 8, wall = 4;
    std::vector<Triangle> f;
    auto at = [&](double azimuth, double polar) {  // polar 0 at the top
        return Vector3f(cx + r * float(std::sin(polar) * std::cos(azimuth)),
                        cy + r * float(std::sin(polar) * std::sin(azimuth)), wall + r * float(std::cos(polar)));
    };
    const Vector3f bottom(cx, cy, 0);
    for (int i = 0; i < sides; ++i) {
        const double a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
        const Vector3f e0 = at(a0, kPi / 2), e1 = at(a1, kPi / 2);
        const Vector3f b0(e0.x, e0.y, 0), b1(e1.x, e1.y, 0);
        Quad(f, b0, b1, e1, e0);             // the wall
        f.push_back(Facet(bottom, b1, b0));  // the floor, facing down
        for (int j = 0; j < rings; ++j) {
            const double p0 = kPi / 2 * j / rings, p1 = kPi / 2 * (j + 1) / rings;
            if (j == 0)
                f.push_back(Facet(at(a0, p1), at(a1, p1), Vector3f(cx, cy, wall + r)));
            else
                Quad(f, at(a0, p1), at(a1, p1), at(a1, p0), at(a0, p0));
        }
    }
    return ModelOf(std::move(f));
}

}  // namespace solids

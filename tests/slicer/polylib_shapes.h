#pragma once
#include <memory>
#include <vector>

#include "slicer/PolyLib.h"

// Small rings for the polygon tests. Outlines run clockwise seen from above
// (interior on the right), holes counter-clockwise.
inline std::vector<Vector2f> ClockwiseRect(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

inline std::vector<Vector2f> CounterClockwiseRect(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

inline std::unique_ptr<PolyLib::Polygon2f> MakePolygon(std::vector<Vector2f> vertices, bool hole = false)
{
    auto p = std::make_unique<PolyLib::Polygon2f>();
    p->vertices = std::move(vertices);
    p->hole = hole;
    return p;
}

// Twice the signed area: negative for a clockwise ring.
inline float SignedArea2(const std::vector<Vector2f>& v)
{
    float a = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const Vector2f& p = v[i];
        const Vector2f& q = v[(i + 1) % v.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a;
}

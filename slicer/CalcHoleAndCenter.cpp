#include "slicer/CuttingPlane.h"

// The rightmost point (the highest of several equally far right) is a convex
// corner of any simple ring, so the turn there tells the ring's direction:
// counter-clockwise, a hole.
void CuttingPlane::CalcHoleAndCenter(Poly& poly) const
{
    const size_t n = poly.points.size();
    if (n == 0) {  // nothing to average; an empty ring encloses nothing
        poly.center = Vector2f();
        poly.hole = false;
        return;
    }

    Vector2f sum;
    for (int p : poly.points) sum += vertices[p];
    poly.center = sum / float(n);

    Vector2f best(-6000, -6000);
    size_t index = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vector2f& p = vertices[poly.points[i]];
        if (p.x > best.x) {
            best = p;
            index = i;
        } else if (p.x == best.x && p.y > best.y) {
            best.y = p.y;
            index = i;
        }
    }

    const Vector2f& prev = vertices[poly.points[(index + n - 1) % n]];
    const Vector2f& cur = vertices[poly.points[index]];
    const Vector2f& next = vertices[poly.points[(index + 1) % n]];
    poly.hole = (cur - prev).cross(next - prev) > 0;
}

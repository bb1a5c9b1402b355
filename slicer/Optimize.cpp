#include "slicer/CuttingPlane.h"

// Drops points where the outline runs on almost straight: with d1 and d2 the
// unit directions into and out of a point, the point goes when |d1 - d2|^2 is
// below the tolerance (|d1 - d2|^2 = 2 - 2 cos of the turn). Position 0 is
// looked at again at the end, with its final neighbours. A polygon keeps at
// least three points, however large the tolerance: below that it would no
// longer enclose anything.
void CuttingPlane::Optimize(float tolerance)
{
    constexpr size_t kFewestPoints = 3;
    for (Poly& poly : polygons) {
        std::vector<int>& pts = poly.points;
        size_t j = 0;
        while (pts.size() > kFewestPoints && j < pts.size() + 1) {
            const size_t n = pts.size();
            const Vector2f& prev = vertices[pts[(j + n - 1) % n]];
            const Vector2f& cur = vertices[pts[j % n]];
            const Vector2f& next = vertices[pts[(j + 1) % n]];
            Vector2f d1 = cur - prev;
            Vector2f d2 = next - cur;
            d1.normalize();
            d2.normalize();
            if ((d1 - d2).lengthSquared() < tolerance)
                pts.erase(pts.begin() + std::ptrdiff_t(j % n));
            else
                ++j;
        }
    }
}

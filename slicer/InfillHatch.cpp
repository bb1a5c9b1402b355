#include <algorithm>
#include <cmath>

#include "common/Diagnostics.h"
#include "slicer/CuttingPlane.h"
#include "slicer/HatchHit.h"

namespace {

// A hatch line through a boundary corner hits both edges there. Such close
// pairs go, except that a hit at either end of the list is kept.
void RemoveDuplicateHits(std::vector<HatchHit>& hits)
{
    for (bool again = true; again;) {
        again = false;
        for (size_t a = 0; a < hits.size() && !again; ++a)
            for (size_t b = a + 1; b < hits.size(); ++b) {
                if (std::fabs(hits[a].d - hits[b].d) >= 0.0001f)
                    continue;
                hits.erase(hits.begin() + static_cast<std::ptrdiff_t>(b));
                bool keepA = a == 0 || a + 1 == hits.size();
                if (!keepA)
                    hits.erase(hits.begin() + static_cast<std::ptrdiff_t>(a));
                again = true;
                break;
            }
    }
}

}  // namespace

void CuttingPlane::CalcInFill(std::vector<Vector2f>& result, int layerNumber, float spacing, float rotation,
                              float rotationPerLayer, std::vector<Vector2f>* hatchHits) const
{
    // Also catches a spacing that is not a number; either would never end.
    if (!(spacing > 0)) {
        DiagPrintf("Infill spacing %g is not above 0: no infill for layer %d\n", spacing, layerNumber);
        return;
    }

    float hi = std::max(Max.x, Max.y);
    float lo = std::min(Min.x, Min.y);
    float s = std::sqrt(2.0f) * (hi - lo) * 0.5f;  // half the side of a square covering the plane
    if (!(s > 0) || !std::isfinite(s))
        return;  // nothing to cover, or a plane without a finite extent

    const double degrees = 3.14159265358979323846 / 180.0;
    float alpha = static_cast<float>(rotation * degrees) +
                  static_cast<float>(static_cast<double>(static_cast<unsigned>(layerNumber)) * rotationPerLayer * degrees);
    Vector2f dir(std::cos(alpha), std::sin(alpha));
    Vector2f normal(-std::sin(alpha), std::cos(alpha));
    Vector2f center = (Min + Max) * 0.5f;

    std::vector<HatchHit> hits;  // per call, so layers can be hatched side by side
    for (long k = 0;; ++k) {
        float t = -s + static_cast<float>(k) * spacing;
        if (k > 0 && !(t < s))
            break;
        Vector2f p1 = center + dir * s + normal * t;
        Vector2f p2 = center - dir * s + normal * t;

        hits.clear();
        for (const Poly& polygon : offsetPolygons) {
            const std::vector<int>& pts = polygon.points;
            for (size_t i = 0; i < pts.size(); ++i) {
                HatchHit hit;
                if (HatchLineHitsEdge(p1, p2, offsetVertices[pts[i]], offsetVertices[pts[(i + 1) % pts.size()]], hit))
                    hits.push_back(hit);
            }
        }
        std::stable_sort(hits.begin(), hits.end(), [](const HatchHit& a, const HatchHit& b) { return a.d < b.d; });
        if (hatchHits != nullptr)
            for (const HatchHit& hit : hits) hatchHits->push_back(hit.point);
        RemoveDuplicateHits(hits);

        // Points are printed in pairs; an odd one out has no partner.
        size_t whole = hits.size() & ~static_cast<size_t>(1);
        for (size_t i = 0; i < whole; ++i)
            result.push_back(hits[i].point);
    }
}

#include <algorithm>
#include <cmath>

#include "common/Diagnostics.h"
#include "slicer/CuttingPlane.h"
#include "slicer/HatchHit.h"
#include "slicer/HatchLines.h"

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

struct LineEdge {
    Vector2f a, b;
};

// The edges that may meet each hatch line: those of line k are
// edges[first[k]] up to edges[first[k + 1]], in boundary order.
struct LineEdges {
    std::vector<size_t> first;
    std::vector<LineEdge> edges;
};

// An edge can only meet a line whose offset lies between its ends' offsets.
// The margin covers the hatch's own tolerances (an end counts as on the line
// within 0.01 mm in x and y) and the rounding of the lines' float positions
// many times over; an edge with a point that is not finite goes to every line.
LineEdges EdgesNearLines(const HatchLines& lines, const std::vector<Poly>& polygons,
                         const std::vector<Vector2f>& points)
{
    const double kMargin = 0.05;
    const long last = lines.count - 1;
    auto span = [&](const Vector2f& a, const Vector2f& b, long& k0, long& k1) {
        const double ta = double(lines.normal.x) * (a.x - lines.center.x) + double(lines.normal.y) * (a.y - lines.center.y);
        const double tb = double(lines.normal.x) * (b.x - lines.center.x) + double(lines.normal.y) * (b.y - lines.center.y);
        const double lo = (std::min(ta, tb) - kMargin - lines.first) / lines.spacing;
        const double hi = (std::max(ta, tb) + kMargin - lines.first) / lines.spacing;
        if (!std::isfinite(lo) || !std::isfinite(hi)) {
            k0 = 0, k1 = last;
            return;
        }
        k0 = lo < 1 ? 0 : static_cast<long>(std::min(std::floor(lo) - 1, double(last) + 1));
        k1 = hi > double(last) ? last : static_cast<long>(std::max(std::ceil(hi) + 1, -1.0));
        k1 = std::min(k1, last);
    };

    LineEdges near;
    near.first.assign(size_t(lines.count) + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<size_t> fill;
        if (pass == 1) {
            for (size_t k = 0; k < size_t(lines.count); ++k)
                near.first[k + 1] += near.first[k];
            near.edges.resize(near.first.back());
            fill.assign(near.first.begin(), near.first.end() - 1);
        }
        for (const Poly& polygon : polygons) {
            const std::vector<int>& pts = polygon.points;
            for (size_t i = 0; i < pts.size(); ++i) {
                const Vector2f& a = points[pts[i]];
                const Vector2f& b = points[pts[(i + 1) % pts.size()]];
                long k0, k1;
                span(a, b, k0, k1);
                for (long k = k0; k <= k1; ++k) {
                    if (pass == 0)
                        ++near.first[size_t(k) + 1];
                    else
                        near.edges[fill[size_t(k)]++] = {a, b};
                }
            }
        }
    }
    return near;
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
    HatchLines lines;
    lines.dir = Vector2f(std::cos(alpha), std::sin(alpha));
    lines.normal = Vector2f(-std::sin(alpha), std::cos(alpha));
    lines.center = (Min + Max) * 0.5f;
    lines.s = s;
    lines.first = -s;
    lines.spacing = spacing;
    lines.count = 1;  // the first line is always made
    while (lines.Offset(lines.count) < s)
        ++lines.count;

    if (clipInfill) {
        ClipHatchLines(lines, offsetPolygons, offsetVertices, result);
        return;
    }

    // Each line is tested against the edges that come near it only, in the
    // order the boundary lists them, so the hits are the same as against
    // every edge: far fewer tests once outlines keep their fine detail.
    const LineEdges near = EdgesNearLines(lines, offsetPolygons, offsetVertices);
    std::vector<HatchHit> hits;  // per call, so layers can be hatched side by side
    for (long k = 0; k < lines.count; ++k) {
        Vector2f p1 = lines.Start(k);
        Vector2f p2 = lines.End(k);

        hits.clear();
        for (size_t e = near.first[size_t(k)]; e < near.first[size_t(k) + 1]; ++e) {
            HatchHit hit;
            if (HatchLineHitsEdge(p1, p2, near.edges[e].a, near.edges[e].b, hit))
                hits.push_back(hit);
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

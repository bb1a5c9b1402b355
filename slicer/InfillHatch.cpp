#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "common/Diagnostics.h"
#include "slicer/CuttingPlane.h"
#include "slicer/HatchHit.h"
#include "slicer/HatchLines.h"
#include "geometry/Angles.h"

namespace {

// A boundary edge and the range of hatch lines it may meet.
struct ReachedEdge {
    Vector2f a, b;
    uint64_t first, last;
};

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

// More lines than any bed holds at the closest spacing the conversion takes.
constexpr double kMaxHatchLines = 1e8;
constexpr int kMaxCountAdjustment = 16;

bool CoarseHatch(const char* kind, int layerNumber, float spacing)
{
    if (kind)
        DiagPrintf("%s spacing %g no longer moves the hatch lines this far out: no infill for layer %d\n", kind,
                   spacing, layerNumber);
    return false;
}

}  // namespace

bool CuttingPlane::MakeHatchLines(int layerNumber, float spacing, float rotation, float rotationPerLayer,
                                  HatchLines& hatch, const char* kind) const
{
    if (!(spacing > 0))
        return false;
    float hi = std::max(Max.x, Max.y);
    float lo = std::min(Min.x, Min.y);
    float s = std::sqrt(2.0f) * (hi - lo) * 0.5f;  // half the side of a square covering the plane
    if (!(s > 0) || !std::isfinite(s))
        return false;  // nothing to cover, or a plane without a finite extent

    const double degrees = kRadiansPerDegree;
    float alpha = static_cast<float>(rotation * degrees) +
                  static_cast<float>(static_cast<double>(static_cast<unsigned>(layerNumber)) * rotationPerLayer * degrees);
    hatch.dir = Vector2f(std::cos(alpha), std::sin(alpha));
    hatch.normal = Vector2f(-std::sin(alpha), std::cos(alpha));
    hatch.center = (Min + Max) * 0.5f;
    hatch.s = s;
    hatch.first = -s;
    hatch.spacing = spacing;
    // The lines run while their offset is below s, the first always: counted
    // from the estimate, then stepped to the exact float answer.
    const double estimate = std::ceil(2.0 * double(s) / double(spacing));
    if (!(estimate <= kMaxHatchLines)) {
        if (kind)
            DiagPrintf("%s of layer %d would need %.0f lines: no infill\n", kind, layerNumber, estimate);
        return false;
    }
    hatch.count = std::max(1L, static_cast<long>(estimate));
    // The float answer lies a step or two from the estimate; farther off, the
    // step no longer moves the float offset, and stepping would never end.
    for (int step = 0; hatch.count > 1 && !(hatch.Offset(hatch.count - 1) < s); ++step, --hatch.count)
        if (step == kMaxCountAdjustment)
            return CoarseHatch(kind, layerNumber, spacing);
    for (int step = 0; hatch.Offset(hatch.count) < s; ++step, ++hatch.count)
        if (step == kMaxCountAdjustment)
            return CoarseHatch(kind, layerNumber, spacing);
    return true;
}

void CuttingPlane::CalcInFill(std::vector<Vector2f>& result, int layerNumber, float spacing, float rotation,
                              float rotationPerLayer, std::vector<Vector2f>* hatchHits) const
{
    // Also catches a spacing that is not a number; either would never end.
    if (!(spacing > 0)) {
        DiagPrintf("Infill spacing %g is not above 0: no infill for layer %d\n", spacing, layerNumber);
        return;
    }
    HatchLines hatch;
    if (!MakeHatchLines(layerNumber, spacing, rotation, rotationPerLayer, hatch, "Infill"))
        return;
    const float s = hatch.s;

    if (clipInfill) {
        ClipHatchLines(hatch, offsetPolygons, offsetVertices, result);
        return;
    }
    const Vector2f& center = hatch.center;
    const Vector2f& normal = hatch.normal;
    const uint64_t lineCount = static_cast<uint64_t>(hatch.count);

    // Each edge is tried only on the lines near it: those whose offset lies
    // within its own span along the normal, widened by more than the hit
    // tests' tolerance (corners within 0.01 mm of a line end count) and their
    // rounding. The lines are swept in order with the edges that reach them,
    // kept in edge order, so a line's hits are exactly those of testing every
    // edge; lines that no edge reaches are skipped, as they have no hits.
    const double slack = 0.02 + 1e-5 * (double(s) + std::fabs(double(center.x)) + std::fabs(double(center.y)));
    std::vector<ReachedEdge> edges;
    for (const Poly& polygon : offsetPolygons) {
        const std::vector<int>& pts = polygon.points;
        for (size_t i = 0; i < pts.size(); ++i) {
            const Vector2f& a = offsetVertices[pts[i]];
            const Vector2f& b = offsetVertices[pts[(i + 1) % pts.size()]];
            const double ua = double(a.x - center.x) * normal.x + double(a.y - center.y) * normal.y;
            const double ub = double(b.x - center.x) * normal.x + double(b.y - center.y) * normal.y;
            uint64_t first = 0, last = lineCount - 1;
            if (std::isfinite(ua) && std::isfinite(ub)) {
                const double low = (std::min(ua, ub) - slack + double(s)) / double(spacing) - 1;
                const double high = (std::max(ua, ub) + slack + double(s)) / double(spacing) + 1;
                if (high < 0 || low > double(lineCount - 1)) continue;
                first = low > 0 ? static_cast<uint64_t>(low) : 0;
                last = std::min<uint64_t>(lineCount - 1, static_cast<uint64_t>(high));
            }  // an edge with a corner that is not a number may hit anywhere
            edges.push_back({a, b, first, last});
        }
    }
    std::vector<uint32_t> byFirstLine(edges.size());
    for (size_t e = 0; e < edges.size(); ++e) byFirstLine[e] = static_cast<uint32_t>(e);
    std::stable_sort(byFirstLine.begin(), byFirstLine.end(),
                     [&](uint32_t x, uint32_t y) { return edges[x].first < edges[y].first; });

    std::vector<HatchHit> hits;  // per call, so layers can be hatched side by side
    std::vector<uint32_t> active, arriving, merged;  // edge indices, ascending
    size_t next = 0;
    for (uint64_t k = 0; k < lineCount; ++k) {
        if (active.empty()) {
            if (next == byFirstLine.size()) break;
            k = std::max(k, edges[byFirstLine[next]].first);
        }
        arriving.clear();
        for (; next < byFirstLine.size() && edges[byFirstLine[next]].first <= k; ++next)
            arriving.push_back(byFirstLine[next]);
        if (!arriving.empty()) {
            std::sort(arriving.begin(), arriving.end());
            merged.clear();
            std::merge(active.begin(), active.end(), arriving.begin(), arriving.end(), std::back_inserter(merged));
            active.swap(merged);
        }
        active.erase(std::remove_if(active.begin(), active.end(), [&](uint32_t e) { return edges[e].last < k; }),
                     active.end());
        if (active.empty()) continue;

        const Vector2f p1 = hatch.Start(static_cast<long>(k));
        const Vector2f p2 = hatch.End(static_cast<long>(k));

        hits.clear();
        for (uint32_t e : active) {
            HatchHit hit;
            if (HatchLineHitsEdge(p1, p2, edges[e].a, edges[e].b, hit))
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

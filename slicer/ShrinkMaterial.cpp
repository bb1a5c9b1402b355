/*
 * Decides whether a point lies in a layer's material by counting ray crossings over all its rings
 * together. The constructor collects the edges and files them by horizontal band, Contains reads
 * the one band at the point's height, and Trim applies that test to every corner of the rings it
 * keeps.
 */
#include <algorithm>
#include <cmath>

#include "slicer/CuttingPlane.h"
#include "slicer/ShrinkMaterial.h"

LayerMaterial::LayerMaterial(const std::vector<Poly>& polygons, const std::vector<Vector2f>& vertices)
{
    float y0 = 0, y1 = 0;
    bool first = true;
    for (const Poly& poly : polygons) {
        size_t n = poly.points.size();
        for (size_t i = 0; i < n; ++i) {
            Edge e{vertices[poly.points[i]], vertices[poly.points[(i + 1) % n]]};
            edges.push_back(e);
            for (float y : {e.a.y, e.b.y}) {
                y0 = first ? y : std::min(y0, y);
                y1 = first ? y : std::max(y1, y);
                first = false;
            }
        }
    }
    // The lower limit keeps band above zero for a flat or empty layer, since BandOf divides by it.
    band = std::max((y1 - y0) / 256, 0.01f);
    for (size_t i = 0; i < edges.size(); ++i) {
        std::int64_t b0 = BandOf(std::min(edges[i].a.y, edges[i].b.y));
        std::int64_t b1 = BandOf(std::max(edges[i].a.y, edges[i].b.y));
        for (std::int64_t b = b0; b <= b1; ++b)
            bands[b].push_back(static_cast<std::uint32_t>(i));
    }
}

std::int64_t LayerMaterial::BandOf(float y) const
{
    // floor keeps bands equally tall below zero: with a band of 1, -0.5 falls in band -1, where a
    // plain cast would give 0.
    return static_cast<std::int64_t>(std::floor(y / band));
}

bool LayerMaterial::Contains(const Vector2f& p) const
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return false;
    auto it = bands.find(BandOf(p.y));
    // No edge reaches this height, so the ray can cross nothing.
    if (it == bands.end())
        return false;
    bool inside = false;
    for (std::uint32_t i : it->second) {
        if (PolyLib::CrossesRayRight(edges[i].a, edges[i].b, p))
            inside = !inside;
    }
    return inside;
}

void LayerMaterial::Trim(PolyLib::PolygonList& list) const
{
    PolyLib::PolygonList kept;
    for (auto& polygon : list) {
        std::vector<Vector2f>& v = polygon->vertices;
        v.erase(std::remove_if(v.begin(), v.end(), [this](const Vector2f& p) { return !Contains(p); }), v.end());
        // A skipped polygon stays in list and is destroyed with its children when list is replaced
        // below.
        if (v.size() < 3)
            continue;
        Trim(polygon->holes);
        Trim(polygon->islands);
        kept.push_back(std::move(polygon));
    }
    list = std::move(kept);
}

#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "geometry/Vector2f.h"
#include "slicer/PolyLib.h"

struct Poly;

// The material of a layer: the area inside an odd number of its outline and
// hole rings. Edges are kept by the horizontal bands they cross, so a test
// looks only at the edges of one band.
class LayerMaterial {
public:
    LayerMaterial(const std::vector<Poly>& polygons, const std::vector<Vector2f>& vertices);
    bool Contains(const Vector2f& p) const;

    // Drops the corners of every ring in the trees of list that lie outside
    // the material, and the rings (with what they hold) that keep fewer than
    // three. The offsets work ring by ring: where walls are thinner than the
    // shells need, a grown hole can push into a neighbouring hole or out
    // through the outline, and a corner there would print in the air.
    void Trim(PolyLib::PolygonList& list) const;

private:
    struct Edge {
        Vector2f a, b;
    };
    std::vector<Edge> edges;
    std::unordered_map<std::int64_t, std::vector<std::uint32_t>> bands;
    float band = 1;

    std::int64_t BandOf(float y) const;
};

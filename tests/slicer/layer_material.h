#pragma once
#include <cstdint>
#include <vector>

#include "common/Diagnostics.h"
#include "geometry/StlModel.h"
#include "slicer/CuttingPlane.h"
#include "slicer/TriangleHeightIndex.h"

// Inside an odd number of the layer's outline and hole rings: the material.
// Counted here on its own, apart from the slicer's code, for the tests that
// check shells and infill against it.
inline bool InMaterial(const CuttingPlane& plane, const Vector2f& p)
{
    bool inside = false;
    for (const Poly& poly : plane.polygons) {
        size_t n = poly.points.size();
        for (size_t i = 0; i < n; ++i) {
            const Vector2f& a = plane.vertices[poly.points[i]];
            const Vector2f& b = plane.vertices[poly.points[(i + 1) % n]];
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
                inside = !inside;
        }
    }
    return inside;
}

// Every layer of the model at 0.4 mm, cut through a height index and linked;
// layers that do not link are skipped. visit gets the plane and the layer's
// number (counting skipped layers too, as the pipeline counts them).
template <typename Visit>
void ForEachLinkedLayer(const StlModel& model, Visit visit)
{
    TriangleHeightIndex index(model, Matrix4f::IDENTITY);
    std::vector<uint32_t> scratch;
    int layer = 0;
    for (float z = model.Min.z + 0.2f; z < model.Max.z; z += 0.4f, ++layer) {
        CuttingPlane plane;
        index.Cut(z, plane, scratch);
        bool linked;
        {
            DiagCapture quiet;  // linking remarks are not what these tests are about
            linked = plane.LinkSegments(z, 0.05f);
        }
        if (linked)
            visit(plane, layer);
    }
}

#include <cmath>
#include <limits>
#include <vector>

#include "common/Diagnostics.h"
#include "common/NumberFormat.h"
#include "slicer/CuttingPlane.h"
#include "slicer/SegmentTopology.h"

// A mesh with a small hole leaves open ends in the layer: vertices where more
// segments arrive than leave or the other way round. Each is joined to the
// nearest open end of the opposite kind, as long as that lies within 1 mm.
bool CuttingPlane::CleanupConnectSegments()
{
    const VertexBalance balance(*this);
    std::vector<int> detached;
    for (size_t v = 0; v < vertices.size(); ++v)
        if (balance.net[v] != 0) detached.push_back(int(v));

    if (detached.size() % 2 != 0) {
        DiagWrite("oh dear - an odd number of detached points => an un-pairable impossibility\n");
        return false;
    }

    constexpr float kMaxGapSquared = 1.0f;  // gaps up to 1 mm are bridged
    std::vector<char> paired(detached.size(), 0);
    for (size_t i = 0; i < detached.size(); ++i) {
        if (paired[i]) continue;
        const int a = detached[i];
        const int netA = balance.net[a];
        float best = std::numeric_limits<float>::infinity();
        size_t bestIndex = detached.size();
        for (size_t j = i + 1; j < detached.size(); ++j) {
            if (paired[j] || balance.net[detached[j]] == netA) continue;
            float d = (vertices[detached[j]] - vertices[a]).lengthSquared();
            if (d < best) {
                best = d;
                bestIndex = j;
            }
        }
        if (!(best <= kMaxGapSquared)) {
            DiagWrite("oh dear - the nearest connecting point is ");
            DiagWrite(FormatFloat(std::sqrt(best)));
            DiagWrite("mm away - aborting\n");
            return false;
        }
        const int b = detached[bestIndex];
        // More segments arrive at a than leave it: the bridge leaves from a.
        if (netA < 0)
            lines.push_back(Segment(a, b));
        else
            lines.push_back(Segment(b, a));
        paired[bestIndex] = 1;
    }
    return true;
}

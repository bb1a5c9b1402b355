#include "slicer/PolyLib.h"

namespace PolyLib {

void Shrink(const Polygon2f& polygon, float x, PolygonList& out, PolygonList& out2)
{
    // result receives the offset of polygon itself, and its children go into
    // that tree; children whose parent collapsed end in orphans, which is
    // dropped: a hole or island cannot outlive the outline around it.
    PolygonList orphans, result;
    Offset(polygon, x, orphans, result);

    if (x > 0) {
        for (const auto& island : polygon.islands)
            Shrink(*island, x, result, orphans);
        for (const auto& hole : polygon.holes)
            Offset(*hole, x, result, orphans);
    } else {
        for (const auto& hole : polygon.holes)
            Offset(*hole, x, result, orphans);
        for (const auto& island : polygon.islands)
            Offset(*island, x, result, orphans);
    }

    PolygonList left;
    for (auto& p : result) {
        bool taken = false;
        for (auto& tree : out)
            if (TryInsert(*tree, p)) {
                taken = true;
                break;
            }
        if (!taken)
            left.push_back(std::move(p));
    }
    for (auto& p : left) {
        if (x > 0)
            out2.push_back(std::move(p));
        else
            Insert(std::move(p), out2);
    }
}

}  // namespace PolyLib

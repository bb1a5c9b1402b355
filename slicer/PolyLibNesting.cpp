/*
 * Builds trees of nested rings by testing one corner of a ring against the rings already placed.
 * Insert offers the newcomer to each existing tree, and when all refuse it becomes a root.
 */
#include "slicer/PolyLib.h"

namespace PolyLib {

bool TryInsert(Polygon2f& tree, std::unique_ptr<Polygon2f>& candidate)
{
    if (candidate->vertices.empty() || !PointInside(tree, candidate->vertices.front()))
        return false;
    for (auto& island : tree.islands)
        if (TryInsert(*island, candidate))
            return true;
    if (candidate->hole)
        tree.holes.push_back(std::move(candidate));
    else
        tree.islands.push_back(std::move(candidate));
    return true;
}

void Insert(std::unique_ptr<Polygon2f> polygon, PolygonList& list)
{
    for (auto& tree : list)
        if (TryInsert(*tree, polygon))
            return;

    // The newcomer may enclose trees that are already at the top level.
    PolygonList kept;
    kept.reserve(list.size() + 1);
    // An accepted tree has been moved into polygon and is null here; only a refused one is still
    // ours to keep.
    for (auto& tree : list)
        if (!TryInsert(*polygon, tree))
            kept.push_back(std::move(tree));
    kept.push_back(std::move(polygon));
    list = std::move(kept);
}

}  // namespace PolyLib

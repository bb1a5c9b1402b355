/*
 * Copies polygon trees deeply: the copy constructor and the assignment clone both child lists
 * through CloneList, which calls the copy constructor for each child and so descends to the
 * leaves.
 */
#include "slicer/PolyLib.h"

namespace PolyLib {

PolygonList CloneList(const PolygonList& list)
{
    PolygonList copy;
    copy.reserve(list.size());
    // Each entry is dereferenced, so the list must hold no null pointers.
    for (const auto& p : list)
        copy.push_back(std::make_unique<Polygon2f>(*p));
    return copy;
}

Polygon2f::Polygon2f(const Polygon2f& other)
    : vertices(other.vertices), hole(other.hole), index(other.index), shrunk(other.shrunk),
      grown(other.grown), holes(CloneList(other.holes)), islands(CloneList(other.islands))
{
}

Polygon2f& Polygon2f::operator=(const Polygon2f& other)
{
    if (this != &other) {
        vertices = other.vertices;
        hole = other.hole;
        index = other.index;
        shrunk = other.shrunk;
        grown = other.grown;
        holes = CloneList(other.holes);
        islands = CloneList(other.islands);
    }
    return *this;
}

}  // namespace PolyLib

#pragma once
#include <memory>
#include <vector>

#include "geometry/Vector2f.h"

// The slicer's small library of 2D polygon geometry: polygons nested into trees
// (outlines containing holes containing islands), offsetting with round corners,
// and the predicates the shell and infill code share.
namespace PolyLib {

class Polygon2f;
using PolygonList = std::vector<std::unique_ptr<Polygon2f>>;

// Deep copy of a list of polygon trees.
PolygonList CloneList(const PolygonList& list);

// A polygon owns its children; a list owns the polygons at its top level.
class Polygon2f {
public:
    Polygon2f() = default;
    virtual ~Polygon2f() = default;
    Polygon2f(const Polygon2f& other);
    Polygon2f& operator=(const Polygon2f& other);
    Polygon2f(Polygon2f&&) = default;
    Polygon2f& operator=(Polygon2f&&) = default;

    std::vector<Vector2f> vertices;  // the ring closes from the last corner to the first
    bool hole = false;               // bounds a hole; its corners run counter-clockwise
    int index = 0;                   // the CuttingPlane polygon it was made from
    bool shrunk = false;             // made by an offset with a positive distance
    bool grown = false;              // made by an offset with a negative distance
    PolygonList holes;               // children that are holes
    PolygonList islands;             // children that are not holes
};

// One shell of a layer: the top level of its polygon trees.
class PolygonLayer {
public:
    PolygonLayer() = default;
    PolygonLayer(const PolygonLayer& other) : Z(other.Z), polygons(CloneList(other.polygons)) {}
    PolygonLayer& operator=(const PolygonLayer& other)
    {
        if (this != &other) {
            Z = other.Z;
            polygons = CloneList(other.polygons);
        }
        return *this;
    }
    PolygonLayer(PolygonLayer&&) = default;
    PolygonLayer& operator=(PolygonLayer&&) = default;

    float Z = 0;
    PolygonList polygons;
};

}  // namespace PolyLib

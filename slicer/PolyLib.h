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

// ---- Predicates shared by the shell and infill code ----------------------

// perp(a, b) = a.x*b.y - a.y*b.x: positive when b turns left of a.
inline float Perp(const Vector2f& a, const Vector2f& b) { return a.x * b.y - a.y * b.x; }

// Whether edge a-b crosses the ray from p towards +x (the step of counting
// crossings to tell inside from outside; an edge ending on the ray's height
// counts at its upper end only).
inline bool CrossesRayRight(const Vector2f& a, const Vector2f& b, const Vector2f& p)
{
    return (a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
}

// With theta the angle between a and b (0..pi): theta + pi when theta > 0,
// otherwise theta - pi. For two consecutive unit edges the result lies in
// (pi, 2pi] and is -pi for two equal directions.
float Angle(const Vector2f& a, const Vector2f& b);

// Whether p lies within the extent of the segment s1-s2 (for points already
// known to be collinear with it).
bool OnSegment(const Vector2f& p, const Vector2f& s1, const Vector2f& s2);

// Result of Intersect. count 1: point[0] is the common point, along[0] its
// parameter on the first segment and along[1] on the second (0..1). count 2:
// the segments overlap from point[0] to point[1], whose parameters on the
// second segment are along[0] <= along[1].
struct SegmentIntersection {
    int count = 0;
    Vector2f point[2];
    float along[2] = {0, 0};
};

// Intersects segment p1-p2 with q1-q2; returns 0 (none), 1 (one point) or
// 2 (collinear overlap) and fills hit.
int Intersect(const Vector2f& p1, const Vector2f& p2, const Vector2f& q1, const Vector2f& q2,
              SegmentIntersection& hit);

// Squared distance from p to the segment s1-s2.
float DistanceSquared(const Vector2f& p, const Vector2f& s1, const Vector2f& s2);

// ---- Nesting ----------------------------------------------------------------

// Whether p lies inside the area the polygon's ring encloses: the material
// of a clockwise outline, the empty area of a counter-clockwise hole.
bool PointInside(const Polygon2f& polygon, const Vector2f& p);

// Stores candidate in the tree of tree when its first corner lies inside
// tree: in the first island that takes it, otherwise among tree's holes or
// islands. Returns true and takes the candidate over when accepted; leaves it
// untouched otherwise.
bool TryInsert(Polygon2f& tree, std::unique_ptr<Polygon2f>& candidate);

// Stores polygon in the forest of list: inside the first tree that takes it,
// otherwise at the top level, adopting every top-level tree that fits in it.
void Insert(std::unique_ptr<Polygon2f> polygon, PolygonList& list);

// ---- Offsetting -------------------------------------------------------------

// The ring of polygon moved by x to the right of its direction (inwards for a
// clockwise outline, outwards for a counter-clockwise hole), with three-point
// arcs at sharp left turns and the loops of narrow places removed. Children
// are not copied. Returns null when the ring collapses to fewer than three
// corners.
std::unique_ptr<Polygon2f> OffsetRing(const Polygon2f& polygon, float x);

// OffsetRing, then stores the result: into listB when listA is empty,
// otherwise into the tree of listA's first polygon when that takes it (else
// the result is dropped).
void Offset(const Polygon2f& polygon, float x, PolygonList& listA, PolygonList& listB);

// Offsets polygon together with its holes and islands. Results that fit in a
// tree of out go there; the rest go to out2.
void Shrink(const Polygon2f& polygon, float x, PolygonList& out, PolygonList& out2);

}  // namespace PolyLib

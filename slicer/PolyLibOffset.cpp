#include <algorithm>
#include <cmath>

#include "slicer/PolyLib.h"
#include "slicer/PolyLibOffsetGroups.h"

namespace PolyLib {

namespace {

const float kPi = 3.14159265358979323846f;
// Left turns sharper than 45 degrees get an arc instead of a single point.
const float kArcThreshold = 3.9269908169872414f;

Vector2f RightOf(const Vector2f& d) { return {d.y, -d.x}; }

// The offset points of corner c between the edges arriving from prev and
// leaving to next.
void CornerPoints(const Vector2f& prev, const Vector2f& c, const Vector2f& next, float x,
                  std::vector<Vector2f>& out)
{
    Vector2f d1 = (c - prev).getNormalized();
    Vector2f d2 = (next - c).getNormalized();
    float turn = Perp(d1, d2);
    // An edge that doubles back exactly has no bisector to move along; its
    // corner is treated like a straight one.
    bool reverses = turn == 0 && d1.dot(d2) < 0;
    Vector2f b = (d2 - d1).getNormalized();
    if ((b.x == 0 && b.y == 0) || reverses) {
        out.push_back(c + RightOf(d1) * x);
        return;
    }
    float I = Angle(d1, d2);
    if (turn < 0) {
        out.push_back(c + b * (x / std::cos((kPi - I) / 2)));
    } else if (I < kArcThreshold) {
        out.push_back(c - b * (x / std::sin(I / 2)));
    } else {
        out.push_back(c + RightOf(d1) * x);
        out.push_back(c - b * x);
        out.push_back(c + RightOf(d2) * x);
    }
}

// The corner and loop repairs work one junction at a time and can leave
// points that belong to no offset curve: inside a loop that spans several
// junctions (closer than x to some source edge), or thrown out by a
// needle-sharp corner (far from every edge, or on the wrong side). Such
// points are dropped; the ring runs straight past them.
void DropStrayPoints(std::vector<Vector2f>& points, float x, const RingDistance& source)
{
    float d = std::fabs(x);
    float nearest2 = d * d * 0.998f;  // 0.1 % of slack for rounding
    float farthest2 = 4 * d * d;
    bool wantRight = x > 0;
    std::vector<Vector2f> kept;
    kept.reserve(points.size());
    for (const Vector2f& p : points) {
        float distance2;
        if (source.Nearest(p, distance2) && distance2 >= nearest2 && distance2 <= farthest2 &&
            source.RightSide(p) == wantRight)
            kept.push_back(p);
    }
    points = std::move(kept);
}

// Where the wall between a hole and the outline is thinner than both offsets
// together, the grown hole pushes out through the shrunk outline; its
// corners out there would print beside the part. They are dropped, so the
// hole's ring runs along inside the outline's.
void KeepInsideParent(Polygon2f& child, const Polygon2f& parent, float x)
{
    if (parent.hole || parent.vertices.size() < 3)
        return;
    RingDistance parentRing(parent.vertices, x);
    std::vector<Vector2f> kept;
    kept.reserve(child.vertices.size());
    for (const Vector2f& p : child.vertices)
        if (parentRing.RightSide(p))
            kept.push_back(p);
    child.vertices = std::move(kept);
}

}  // namespace

std::unique_ptr<Polygon2f> OffsetRing(const Polygon2f& polygon, float x)
{
    const std::vector<Vector2f>& v = polygon.vertices;
    size_t n = v.size();
    if (n < 3)
        return nullptr;

    std::vector<OffsetGroup> groups(n);
    for (size_t i = 0; i < n; ++i) {
        groups[i].source = v[i];
        CornerPoints(v[(i + n - 1) % n], v[i], v[(i + 1) % n], x, groups[i].points);
    }
    auto result = std::make_unique<Polygon2f>();
    if (x == 0) {
        result->vertices = v;
    } else {
        RingDistance source(v, x);
        RemoveOffsetLoops(groups, x, source);
        if (groups.size() < 2)
            return nullptr;
        for (const OffsetGroup& g : groups)
            result->vertices.insert(result->vertices.end(), g.points.begin(), g.points.end());
        DropStrayPoints(result->vertices, x, source);
    }
    if (result->vertices.size() < 3)
        return nullptr;
    result->hole = polygon.hole;
    result->index = polygon.index;
    result->shrunk = x > 0;
    result->grown = x < 0;
    return result;
}

void Offset(const Polygon2f& polygon, float x, PolygonList& listA, PolygonList& listB)
{
    std::unique_ptr<Polygon2f> result = OffsetRing(polygon, x);
    if (!result)
        return;  // collapsed
    if (listA.empty()) {
        listB.push_back(std::move(result));
        return;
    }
    KeepInsideParent(*result, *listA.front(), x);
    if (result->vertices.size() < 3)
        return;  // nothing of it fits inside
    TryInsert(*listA.front(), result);  // a refused result is dropped with it
}

}  // namespace PolyLib

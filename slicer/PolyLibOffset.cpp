#include <algorithm>
#include <cmath>

#include "slicer/PolyLib.h"
#include "slicer/PolyLibOffsetGroups.h"
#include "geometry/Angles.h"

namespace PolyLib {

namespace {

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
        out.push_back(c + b * (x / std::cos((kPiF - I) / 2)));
    } else if (I < kArcThreshold) {
        out.push_back(c - b * (x / std::sin(I / 2)));
    } else {
        out.push_back(c + RightOf(d1) * x);
        out.push_back(c - b * x);
        out.push_back(c + RightOf(d2) * x);
    }
}

// Whether the segment a-b properly crosses some edge of ring.
bool CrossesRing(const Vector2f& a, const Vector2f& b, const std::vector<Vector2f>& ring)
{
    Vector2f ab = b - a;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Vector2f& p = ring[j];
        const Vector2f& q = ring[i];
        float sp = Perp(ab, p - a), sq = Perp(ab, q - a);
        if ((sp > 0 && sq > 0) || (sp < 0 && sq < 0) || (sp == 0 && sq == 0))
            continue;
        Vector2f pq = q - p;
        float sa = Perp(pq, a - p), sb = Perp(pq, b - p);
        if ((sa > 0 && sb < 0) || (sa < 0 && sb > 0))
            return true;
    }
    return false;
}

// The corner and loop repairs work one junction at a time and can leave
// points that belong to no offset curve: inside a loop that spans several
// junctions (closer than x to some source edge), or thrown out by a
// needle-sharp corner (far from every edge, or on the wrong side). Such
// points are dropped; the ring runs straight past them. Where that straight
// run would cross the source ring or pass on its wrong side (past a thin
// wall, it would cut across the notch or hole beside it), the points that are merely too close stay: the
// ring then follows the wall a little too near it rather than leaving the
// material.
void DropStrayPoints(std::vector<Vector2f>& points, float x, const RingDistance& source,
                     const std::vector<Vector2f>& sourceRing)
{
    enum class Fate { Keep, TooClose, Drop };
    float d = std::fabs(x);
    float nearest2 = d * d * 0.998f;  // 0.1 % of slack for rounding
    float farthest2 = 4 * d * d;
    bool wantRight = x > 0;
    size_t n = points.size();
    std::vector<Fate> fate(n, Fate::Drop);
    size_t firstKept = n;
    for (size_t i = 0; i < n; ++i) {
        float distance2;
        if (!source.Nearest(points[i], distance2) || distance2 > farthest2 || source.RightSide(points[i]) != wantRight)
            continue;
        fate[i] = distance2 >= nearest2 ? Fate::Keep : Fate::TooClose;
        if (fate[i] == Fate::Keep && firstKept == n)
            firstKept = i;
    }
    // Each run of dropped points between two kept ones, walking the ring
    // from the first kept point.
    for (size_t k = 0; firstKept < n && k < n;) {
        size_t a = (firstKept + k) % n;
        size_t length = 1;
        while (k + length < n && fate[(a + length) % n] != Fate::Keep)
            ++length;
        size_t b = (a + length) % n;
        if (length > 1 && (CrossesRing(points[a], points[b], sourceRing) ||
                           source.RightSide((points[a] + points[b]) * 0.5f) != wantRight))
            for (size_t j = 1; j < length; ++j)
                if (fate[(a + j) % n] == Fate::TooClose)
                    fate[(a + j) % n] = Fate::Keep;
        k += length;
    }
    std::vector<Vector2f> kept;
    kept.reserve(n);
    for (size_t i = 0; i < n; ++i)
        if (fate[i] == Fate::Keep)
            kept.push_back(points[i]);
    points = std::move(kept);
}

// The point of ring nearest to p, moved a hair to the ring's right so that
// it counts as inside.
Vector2f NearestOnRingRightOf(const std::vector<Vector2f>& ring, const Vector2f& p, float hair)
{
    Vector2f best = ring.front();
    float best2 = -1;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        Vector2f a = ring[j], ab = ring[i] - ring[j];
        float length2 = ab.dot(ab);
        if (length2 == 0)
            continue;
        float t = std::clamp((p - a).dot(ab) / length2, 0.0f, 1.0f);
        Vector2f q = a + ab * t;
        float d2 = (p - q).dot(p - q);
        if (best2 < 0 || d2 < best2) {
            best2 = d2;
            best = q + RightOf(ab.getNormalized()) * hair;
        }
    }
    return best;
}

// Where the wall between a hole and the outline is thinner than both offsets
// together, the grown hole pushes out through the shrunk outline; its
// corners out there would print beside the part. They are moved onto the
// outline's ring, so the hole's ring runs along inside it there. (Dropping
// them would let the hole's ring cut straight across the hole, and the
// infill with it.)
void KeepInsideParent(Polygon2f& child, const Polygon2f& parent, float x)
{
    if (parent.hole || parent.vertices.size() < 3)
        return;
    RingDistance parentRing(parent.vertices, x);
    for (Vector2f& p : child.vertices)
        if (!parentRing.RightSide(p))
            p = NearestOnRingRightOf(parent.vertices, p, std::fabs(x) * 0.01f);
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
        DropStrayPoints(result->vertices, x, source, v);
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
    TryInsert(*listA.front(), result);  // a refused result is dropped with it
}

}  // namespace PolyLib

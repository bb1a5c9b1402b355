/*
 * Stateless geometry on vectors and segments that the ring offsetting builds on: the angle of a
 * corner, how two segments meet, and how far a point lies from an edge. Intersect settles the
 * ordinary crossing itself and hands near-parallel pairs on one line to IntersectCollinear.
 * Whichever path is taken, hit.count equals the returned number of points, 0, 1 or 2.
 */
#include <algorithm>
#include <cmath>

#include "slicer/PolyLib.h"
#include "geometry/Angles.h"

namespace PolyLib {

// The result is the unsigned angle between a and b plus pi, or -pi when that angle is 0. A square
// corner gives pi/2 + pi, about 4.712, whether it turns left or right, so callers take the side
// from the sign of Perp.
float Angle(const Vector2f& a, const Vector2f& b)
{
    float lengths = a.length() * b.length();
    // A zero direction has no turn. Rounding can push the cosine of nearly
    // equal or opposite directions just past +-1, where acos has no value.
    float cosine = lengths > 0 ? a.dot(b) / lengths : 1.0f;
    cosine = std::min(1.0f, std::max(-1.0f, cosine));
    float theta = std::acos(cosine);
    return theta > 0 ? theta + kPiF : theta - kPiF;
}

// Compares a single coordinate, so p must already be known to lie on the segment's line.
bool OnSegment(const Vector2f& p, const Vector2f& s1, const Vector2f& s2)
{
    if (s1.x == s2.x)
        return std::min(s1.y, s2.y) <= p.y && p.y <= std::max(s1.y, s2.y);
    return std::min(s1.x, s2.x) <= p.x && p.x <= std::max(s1.x, s2.x);
}

// Parameter of p projected onto the line a-b (0 at a, 1 at b; 0 for a point).
static float ProjectedParameter(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    Vector2f d = b - a;
    float len2 = d.lengthSquared();
    return len2 > 0 ? (p - a).dot(d) / len2 : 0.0f;
}

static int SinglePoint(SegmentIntersection& hit, const Vector2f& point, float alongFirst, float alongSecond)
{
    hit.count = 1;
    hit.point[0] = point;
    hit.along[0] = alongFirst;
    hit.along[1] = alongSecond;
    return 1;
}

static int Nothing(SegmentIntersection& hit)
{
    hit.count = 0;
    return 0;
}

// Both segments lie on one line (or are points on it).
static int IntersectCollinear(const Vector2f& p1, const Vector2f& p2, const Vector2f& q1, const Vector2f& q2,
                              SegmentIntersection& hit)
{
    Vector2f u = p2 - p1, v = q2 - q1, w = p1 - q1;
    bool firstIsPoint = u.x == 0 && u.y == 0;
    bool secondIsPoint = v.x == 0 && v.y == 0;
    if (firstIsPoint && secondIsPoint)
        return p1 == q1 ? SinglePoint(hit, p1, 0, 0) : Nothing(hit);
    if (firstIsPoint)
        return OnSegment(p1, q1, q2) ? SinglePoint(hit, p1, 0, ProjectedParameter(p1, q1, q2)) : Nothing(hit);
    if (secondIsPoint)
        return OnSegment(q1, p1, p2) ? SinglePoint(hit, q1, ProjectedParameter(q1, p1, p2), 0) : Nothing(hit);

    Vector2f w2 = p2 - q1;
    float t0, t1;
    // t0 and t1 place p1 and p2 on q, in units of v. With p from x = 0 to 4 and q from 2 to 6 they
    // are -0.5 and 0.5, clamped below to 0 and 0.5: the overlap runs from 2 to 4.
    if (v.x != 0) {
        t0 = w.x / v.x;
        t1 = w2.x / v.x;
    } else {
        t0 = w.y / v.y;
        t1 = w2.y / v.y;
    }
    if (t0 > t1)
        std::swap(t0, t1);
    if (t0 > 1 || t1 < 0)
        return Nothing(hit);
    t0 = std::max(t0, 0.0f);
    t1 = std::min(t1, 1.0f);
    Vector2f a = q1 + v * t0;
    if (t0 == t1)
        return SinglePoint(hit, a, ProjectedParameter(a, p1, p2), t0);
    hit.count = 2;
    hit.point[0] = a;
    hit.point[1] = q1 + v * t1;
    // Unlike the single-point case, both values here are parameters on the second segment.
    hit.along[0] = t0;
    hit.along[1] = t1;
    return 2;
}

int Intersect(const Vector2f& p1, const Vector2f& p2, const Vector2f& q1, const Vector2f& q2,
              SegmentIntersection& hit)
{
    Vector2f u = p2 - p1, v = q2 - q1, w = p1 - q1;
    float D = Perp(u, v);
    if (std::fabs(D) < 1e-8f) {
        // Both tests are needed: a zero-length segment makes its own product 0 wherever it lies.
        if (Perp(u, w) != 0 || Perp(v, w) != 0)
            return Nothing(hit);  // parallel on different lines
        return IntersectCollinear(p1, p2, q1, q2, hit);
    }
    float sI = Perp(v, w) / D;
    // Both ends count, so segments that merely touch do intersect.
    if (sI < 0 || sI > 1)
        return Nothing(hit);
    float tI = Perp(u, w) / D;
    if (tI < 0 || tI > 1)
        return Nothing(hit);
    return SinglePoint(hit, p1 + u * sI, sI, tI);
}

float DistanceSquared(const Vector2f& p, const Vector2f& s1, const Vector2f& s2)
{
    if ((p - s2).dot(s2 - s1) > 0)
        return (p - s2).lengthSquared();
    if ((p - s1).dot(s1 - s2) > 0)
        return (p - s1).lengthSquared();
    Vector2f edge = s2 - s1;
    float len2 = edge.lengthSquared();
    // A zero-length edge passes both end tests with products of 0 and would divide by zero below.
    if (len2 == 0)
        return (p - s1).lengthSquared();
    // For p (1, 3) and the edge (0, 0) to (4, 0), cross is -12 and 144 / 16 gives 9, with no
    // square root.
    float cross = Perp(p - s1, edge);
    return cross * cross / len2;
}

}  // namespace PolyLib

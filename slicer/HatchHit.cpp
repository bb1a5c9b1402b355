/*
 * Tests one hatch line against one boundary edge, from cheap to costly: bounding boxes, then end
 * points matched within the tolerance, then a true intersection.
 */
#include "slicer/HatchHit.h"

#include <algorithm>
#include <cmath>

#include "slicer/PolyLib.h"

bool HatchPointsEqual(const Vector2f& a, const Vector2f& b)
{
    return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f;
}

bool HatchLineHitsEdge(const Vector2f& p1, const Vector2f& p2, const Vector2f& a, const Vector2f& b,
                       HatchHit& hit)
{
    if (std::max(a.x, b.x) < std::min(p1.x, p2.x) || std::min(a.x, b.x) > std::max(p1.x, p2.x) ||
        std::max(a.y, b.y) < std::min(p1.y, p2.y) || std::min(a.y, b.y) > std::max(p1.y, p2.y))
        return false;

    const HatchHit atStart{p1, 0, 0};
    const HatchHit atEnd{p2, (p2 - p1).length(), 1};
    // The first match wins: an edge running from p2 back to p1 reports p2 with t = 1, although it
    // overlaps the line, because Intersect is not reached.
    if (HatchPointsEqual(p1, a)) { hit = atStart; return true; }
    if (HatchPointsEqual(p2, a)) { hit = atEnd; return true; }
    if (HatchPointsEqual(p1, b)) { hit = atStart; return true; }
    if (HatchPointsEqual(p2, b)) { hit = atEnd; return true; }

    PolyLib::SegmentIntersection crossing;
    // 2 means a collinear overlap, which has no single point to report.
    if (PolyLib::Intersect(p1, p2, a, b, crossing) != 1)
        return false;
    hit = {crossing.point[0], (crossing.point[0] - p1).length(), crossing.along[0]};
    return true;
}

#include <cmath>

#include "slicer/PolyLib.h"
#include "slicer/PolyLibOffsetGroups.h"

namespace PolyLib {

namespace {

float Direction(const Vector2f& d)
{
    return static_cast<float>(std::atan2(static_cast<double>(d.y), static_cast<double>(d.x)));
}

// Moves p along the ray from origin through p to the given distance from
// origin; only ever lengthens.
Vector2f StretchTo(const Vector2f& origin, const Vector2f& p, float distance)
{
    Vector2f d = p - origin;
    if (d.length() >= distance)
        return p;
    return origin + d.getNormalized() * distance;
}

// At the junction from group e to group f the offset normally continues
// clockwise round f's source corner. When f's first point lies in the
// counter-clockwise sector from e's source corner to e's last point, the two
// offset edges have crossed: the source edge between them is shorter than the
// offset needs.
bool IsInverted(const OffsetGroup& e, const OffsetGroup& f)
{
    const Vector2f& D = f.source;
    float ao = Direction(e.points.back() - D);
    float av = Direction(f.points.front() - D);
    float aw = Direction(e.source - D);
    if (aw < ao)
        return aw < av && av <= ao;
    return av < ao || av > aw;
}

class LoopRemover {
public:
    LoopRemover(std::vector<OffsetGroup>& groups, float offset, const RingDistance& distances)
        : g(groups), x(offset), source(distances)
    {
    }

    void Run()
    {
        // Junction k joins group k-1 (the last group for k = 0) to group k.
        size_t f = 0;
        while (g.size() >= 2 && f < g.size()) {
            bool walkEnds = RepairJunction(f);
            if (walkEnds || g.size() < 2)
                return;
            ++f;
        }
    }

private:
    std::vector<OffsetGroup>& g;
    float x;
    const RingDistance& source;

    // A point of the true offset curve keeps at least the offset distance from
    // every source edge; a point of a loop comes closer to one of them.
    bool KeepsItsDistance(const Vector2f& p) const
    {
        return !source.CloserThan(p, std::fabs(x) * 0.999f);  // slack for rounding
    }

    size_t Before(size_t i) const { return i == 0 ? g.size() - 1 : i - 1; }
    size_t After(size_t i) const { return i + 1 == g.size() ? 0 : i + 1; }

    // Repairs the junction ending in group f. Returns true when the walk has
    // wrapped round to the first group and must end.
    bool RepairJunction(size_t f)
    {
        size_t e = Before(f);
        if (!IsInverted(g[e], g[f]))
            return false;

        // Drop the end of e that already lies too close to the edge that
        // follows the junction.
        const Vector2f edgeStart = g[f].source, edgeEnd = g[After(f)].source;
        while (g[e].points.size() > 1 &&
               DistanceSquared(g[e].points[g[e].points.size() - 2], edgeStart, edgeEnd) < x * x)
            g[e].points.pop_back();

        // The offset edge arriving at the junction.
        Vector2f from, to = g[e].points.back();
        if (g[e].points.size() > 1) {
            from = g[e].points[g[e].points.size() - 2];
        } else {
            size_t before = Before(e);
            from = g[before].points.back();
            to = StretchTo(from, to, (g[e].source - g[before].source).length());
        }

        // Eat into the groups after the junction until their offset edge
        // crosses the arriving one. Should that mean eating a point that lies
        // properly inside, the loop is not a local one (a thin spike on a wide
        // body): eating on would swallow the whole ring, so the junction is
        // left as it was.
        std::vector<OffsetGroup> before = g;
        bool wrapped = false;
        for (;;) {
            Vector2f w = g[f].points.front();
            if (KeepsItsDistance(w)) {
                g = std::move(before);
                return false;
            }
            Vector2f next;
            float sourceLength;
            if (g[f].points.size() <= 1) {
                Vector2f removedSource = g[f].source;
                g.erase(g.begin() + static_cast<std::ptrdiff_t>(f));
                if (f < e)
                    --e;
                if (f >= g.size()) {
                    f = 0;
                    wrapped = true;
                }
                if (g.size() < 2 || f == e)
                    return true;  // collapsed
                next = g[f].points.front();
                sourceLength = (g[f].source - removedSource).length();
            } else {
                g[f].points.erase(g[f].points.begin());
                next = g[f].points.front();
                sourceLength = (g[f].source - g[e].source).length();
            }
            w = StretchTo(next, w, sourceLength);

            SegmentIntersection hit;
            int found = Intersect(from, to, w, next, hit);
            if (found == 1) {
                g[e].points.back() = hit.point[0];
                return wrapped;
            }
            if (found == 2)
                return wrapped;
        }
    }
};

}  // namespace

void RemoveOffsetLoops(std::vector<OffsetGroup>& groups, float x, const RingDistance& source)
{
    LoopRemover(groups, x, source).Run();
}

}  // namespace PolyLib

/*
 * Thins out runs of short printing moves for a slow serial link. One pass copies the commands into
 * a new list, gathering consecutive printing moves in a run; whatever breaks the run flushes it,
 * joined, ahead of the breaking command. The anchor, the position a run starts from, carries over
 * from each flush to the next run.
 */
#include "gcode/MergeForLink.h"

#include <cmath>

namespace {

// Bytes of a typical program line on the wire, with its line number and checksum.
constexpr double kLineBytes = 40.0;

// Works in x and y only. A segment of no length, as when a curve closes on its start, gives the
// distance to a.
double DistanceToSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double px = p.x - a.x, py = p.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? (px * dx + py * dy) / length2 : 0.0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double ex = px - t * dx, ey = py - t * dy;
    return std::sqrt(ex * ex + ey * ey);
}

// The feed is in mm/min; without a positive one the time is infinite, so nothing is joined.
double Seconds(const Vector3f& a, const Vector3f& b, float feed)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    return feed > 0 ? std::sqrt(dx * dx + dy * dy) / (feed / 60.0) : HUGE_VAL;
}

}  // namespace

// Ten bits per byte, counting start and stop bits: 19200 baud gives 400 / 19200, about 0.021 s.
double LineSeconds(int baud)
{
    return baud > 0 ? kLineBytes * 10.0 / baud : 0.0;
}

size_t MergeShortSegments(std::vector<Command>& commands, size_t from, const LinkMerge& merge)
{
    const double minimum = LineSeconds(merge.baud);
    if (minimum <= 0 || from >= commands.size())
        return 0;
    std::vector<Command> out(commands.begin(), commands.begin() + static_cast<std::ptrdiff_t>(from));
    out.reserve(commands.size());

    // The run: printing moves after `anchor`, the position it starts from.
    bool haveAnchor = false;
    Vector3f anchor;
    float anchorE = 0;
    std::vector<Command> run;
    auto flush = [&] {
        size_t start = 0;
        Vector3f a = anchor;
        while (start < run.size()) {
            // Extend while the points left out stay near and the joined
            // segment is still shorter in time than its line.
            size_t end = start;
            float e = run[start].e;
            // At 19200 baud and 3600 mm/min, 0.5 mm pieces on a straight line join in threes: 0.5
            // and 1.0 mm are over too soon, 1.5 mm takes 0.025 s.
            while (end + 1 < run.size() && Seconds(a, run[end].where, run[end].f) < minimum) {
                const Vector3f& candidate = run[end + 1].where;
                bool near = true;
                for (size_t k = start; k <= end && near; ++k)
                    near = DistanceToSegment(run[k].where, a, candidate) <= merge.bound;
                if (!near)
                    break;
                ++end;
                // A running total already includes the dropped moves; separate amounts must be
                // summed or filament is lost.
                e = merge.incrementalE ? run[end].e : e + run[end].e;
            }
            Command joined = run[end];
            joined.e = e;
            out.push_back(joined);
            a = joined.where;
            start = end + 1;
        }
        // A feed rate line keeps the anchor, so it must already stand at the run's end.
        anchor = a;
        run.clear();
    };

    for (size_t i = from; i < commands.size(); ++i) {
        const Command& c = commands[i];
        const bool printing = c.kind == CommandKind::LinearMove && haveAnchor && c.e >= 0 &&
                              (merge.incrementalE ? c.e > anchorE : c.e > 0) && c.where.z == anchor.z &&
                              (run.empty() ? true : c.f == run.front().f && c.where.z == run.front().where.z);
        if (printing) {
            run.push_back(c);
            anchorE = c.e;
            continue;
        }
        if (!run.empty())
            flush();
        out.push_back(c);
        if (c.IsMove()) {
            // x and y both -1 count as no known position, so no run starts there.
            haveAnchor = c.where.x != -1.0f || c.where.y != -1.0f;
            anchor = c.where;
            if (c.e >= 0)
                anchorE = c.e;
        } else if (c.kind != CommandKind::FeedRateOnly) {
            haveAnchor = false;
        }
    }
    if (!run.empty())
        flush();
    const size_t dropped = commands.size() - out.size();
    commands.swap(out);
    return dropped;
}

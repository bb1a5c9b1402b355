/*
 * Fills line batches with plain vertex arrays for loops and boxes, and hands out the serial
 * numbers that DrawCache puts on the drawings it keeps. AddBox builds on AddLoop, and BoxDrawing
 * wraps AddBox in a list of one batch.
 */
#include "ui/draw/DrawList.h"

#include <atomic>

#include "ui/draw/DrawCache.h"

uint64_t NextDrawingSerial()
{
    // The atomic increment gives threads calling at once different numbers. The first is 1, so 0
    // stays free for drawings that are not kept.
    static std::atomic<uint64_t> last{0};
    return ++last;
}

size_t DrawList::VertexCount() const
{
    size_t n = 0;
    for (const DrawBatch& b : batches)
        n += b.VertexCount();
    return n;
}

void AddLoop(DrawBatch& lines, const std::vector<Vector3f>& points, const std::vector<RGBA>& colors)
{
    const size_t n = points.size();
    if (n < 2)
        return;
    const bool coloured = !colors.empty();
    for (size_t i = 0; i < n; ++i) {
        // The modulo closes the loop: with four points the last edge runs from 3 to 0.
        const size_t j = (i + 1) % n;
        if (coloured) {
            lines.Add(points[i], colors[i]);
            lines.Add(points[j], colors[j]);
        } else {
            lines.Add(points[i]);
            lines.Add(points[j]);
        }
    }
}

void AddBox(DrawBatch& lines, const Vector3f& lo, const Vector3f& hi)
{
    for (float z : {lo.z, hi.z})
        AddLoop(lines, {{lo.x, lo.y, z}, {lo.x, hi.y, z}, {hi.x, hi.y, z}, {hi.x, lo.y, z}});
    for (const Vector3f& c : {Vector3f(lo.x, lo.y, 0), Vector3f(lo.x, hi.y, 0), Vector3f(hi.x, hi.y, 0),
                              Vector3f(hi.x, lo.y, 0)}) {
        lines.Add({c.x, c.y, lo.z});
        lines.Add({c.x, c.y, hi.z});
    }
}

DrawList BoxDrawing(const Vector3f& lo, const Vector3f& hi)
{
    DrawList list;
    DrawBatch box;
    box.primitive = DrawBatch::Lines;
    box.color = {1, 0, 0, 1};
    AddBox(box, lo, hi);
    list.Add(std::move(box));
    return list;
}

/*
 * Turns loose point pairs into a printing order and then into commands. The order grows greedily:
 * the free end nearest the tool is taken together with its partner, and the search resumes from
 * that partner. Two interchangeable searches can build it. The emitting loop then walks the order,
 * adding a travel at factor zero when the tool stands elsewhere, then the segment itself at the
 * caller's factor.
 */
#include "gcode/EmitNearestFirst.h"

#include <algorithm>

#include "gcode/AddLine.h"
#include "gcode/NearestFree.h"

namespace {

// Ends pair up as 0-1, 2-3 and so on, so 4 gives 5 and 5 gives 4; the last point of an odd list
// has no valid partner.
size_t Partner(size_t i) { return (i % 2 == 1) ? i - 1 : i + 1; }

std::vector<size_t> OrderPlain(const std::vector<Vector3f>& points, size_t count, Vector3f tool)
{
    // An unpaired last point counts as taken from the start.
    std::vector<uint8_t> taken(points.size(), 1);
    std::fill(taken.begin(), taken.begin() + static_cast<std::ptrdiff_t>(count), 0);
    std::vector<size_t> order;
    order.reserve(count / 2);
    for (size_t i = FindNearestFree(points, taken, tool); i != NoFreePoint;
         i = FindNearestFree(points, taken, tool)) {
        size_t j = Partner(i);
        taken[i] = taken[j] = 1;
        order.push_back(i);
        tool = points[j];
    }
    return order;
}

std::vector<size_t> OrderIndexed(const std::vector<Vector3f>& points, size_t count, Vector3f tool)
{
    NearestFreeIndex index(points, count);
    std::vector<size_t> order;
    order.reserve(count / 2);
    for (size_t i = index.FindNearest(tool); i != NoFreePoint; i = index.FindNearest(tool)) {
        size_t j = Partner(i);
        index.Take(i);
        index.Take(j);
        order.push_back(i);
        tool = points[j];
    }
    return order;
}

}  // namespace

std::vector<size_t> OrderNearestFirst(const std::vector<Vector3f>& segments, const Vector3f& start,
                                      bool indexed)
{
    size_t count = segments.size() - segments.size() % 2;
    return indexed ? OrderIndexed(segments, count, start) : OrderPlain(segments, count, start);
}

void EmitNearestFirst(const std::vector<Vector3f>& segments, float factor,
                      std::vector<Command>& commands, float layerZ,
                      const EmissionSettings& settings, EmissionState& state, float& E)
{
    // The whole order is computed from the tool position on entry, before the loop starts moving
    // it.
    for (size_t i : OrderNearestFirst(segments, state.toolPosition)) {
        const Vector3f& first = segments[i];
        const Vector3f& second = segments[Partner(i)];
        if (first != state.toolPosition)
            AddLine(state.toolPosition, first, 0.0f, commands, layerZ, settings, state, E);
        state.toolPosition = first;
        AddLine(first, second, factor, commands, layerZ, settings, state, E);
        state.toolPosition = second;
    }
}

#include "common/Diagnostics.h"
#include "common/NumberFormat.h"
#include "slicer/CuttingPlane.h"
#include "slicer/SegmentTopology.h"

bool CuttingPlane::LinkSegments(float z, float Optimization)
{
    if (vertices.empty()) return true;

    CleanupSharedSegments();
    if (!CleanupConnectSegments()) return false;

    const OutgoingSegments outgoing(*this);
    std::vector<char> used(lines.size(), 0);
    // Per vertex: how many of its outgoing segments are known to be taken.
    // Segments only ever become used, so the first unused one never lies
    // before this cursor, and the walk stays linear in the segment count.
    std::vector<uint32_t> taken(vertices.size(), 0);

    for (size_t i = 0; i < lines.size(); ++i) {
        if (used[i]) continue;
        used[i] = 1;
        const int first = lines[i].start;
        int current = lines[i].end;
        Poly poly;
        poly.points.push_back(current);
        size_t guard = lines.size() + 100;

        while (current != first) {
            if (guard == 0) {
                DiagWrite("\r\nentered loop at LinkSegments ");
                DiagWrite(FormatFloat(z));
                return false;
            }
            const uint32_t count = outgoing.Count(current);
            if (count == 0) {
                DumpDeadEnd(z, current);
                return false;
            }
            if (count > 1) DiagWrite("Risky co-incident node during shrinking\n");

            const int* out = outgoing.Begin(current);
            uint32_t& cursor = taken[current];
            while (cursor < count && used[out[cursor]]) ++cursor;
            if (cursor == count) {
                DiagWrite("no-where unused to go");
                return false;
            }
            const int next = out[cursor];
            used[next] = 1;
            current = lines[next].end;
            poly.points.push_back(current);
            --guard;
        }
        polygons.push_back(std::move(poly));
    }

    Optimize(Optimization);
    return true;
}

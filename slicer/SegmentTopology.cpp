/*
 * Indexes a cutting plane's segments by the vertices they join.
 */
#include "slicer/SegmentTopology.h"

#include "slicer/CuttingPlane.h"

OutgoingSegments::OutgoingSegments(const CuttingPlane& plane)
    : m_offset(plane.vertices.size() + 1, 0), m_segments(plane.lines.size())
{
    // Counting one slot late lets the running sum yield start offsets: counts 2, 0, 1 become 0, 2,
    // 2, 3.
    for (const Segment& s : plane.lines) ++m_offset[s.start + 1];
    for (size_t v = 0; v < plane.vertices.size(); ++v) m_offset[v + 1] += m_offset[v];
    std::vector<uint32_t> fill(m_offset.begin(), m_offset.end() - 1);
    for (size_t i = 0; i < plane.lines.size(); ++i)
        m_segments[fill[plane.lines[i].start]++] = int(i);
}

VertexBalance::VertexBalance(const CuttingPlane& plane)
    : refs(plane.vertices.size(), 0), net(plane.vertices.size(), 0)
{
    for (const Segment& s : plane.lines) {
        ++refs[s.start];
        ++refs[s.end];
        // Ends at zero where as many segments leave as arrive.
        ++net[s.start];
        --net[s.end];
    }
}

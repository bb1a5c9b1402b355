#pragma once
#include <cstdint>
#include <vector>

class CuttingPlane;

// Per vertex, the segments that start there, in segment order (one flat array
// with an offset per vertex: built in two passes, no allocation per vertex).
class OutgoingSegments {
public:
    explicit OutgoingSegments(const CuttingPlane& plane);
    uint32_t Count(int vertex) const { return m_offset[vertex + 1] - m_offset[vertex]; }
    const int* Begin(int vertex) const { return m_segments.data() + m_offset[vertex]; }

private:
    std::vector<uint32_t> m_offset;
    std::vector<int> m_segments;
};

// Per vertex: refs, the number of segment ends there, and net, the segments
// leaving minus the segments arriving.
struct VertexBalance {
    explicit VertexBalance(const CuttingPlane& plane);
    std::vector<int> refs;
    std::vector<int> net;
};

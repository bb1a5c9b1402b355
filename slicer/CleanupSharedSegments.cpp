#include <vector>

#include "slicer/CuttingPlane.h"
#include "slicer/SegmentTopology.h"

// Where several surfaces meet in one vertex (two bodies touching along an
// edge, or a mesh that repeats a facet) the same segment can occur twice, in
// either direction. Such pairs carry no outline and would make the walk take
// a wrong turn, so both are dropped.
void CuttingPlane::CleanupSharedSegments()
{
    const VertexBalance balance(*this);  // counted once, before any removal

    // Segments touching each vertex, in segment order.
    std::vector<uint32_t> offset(vertices.size() + 1, 0);
    for (const Segment& s : lines) {
        ++offset[s.start + 1];
        if (s.end != s.start) ++offset[s.end + 1];
    }
    for (size_t v = 0; v < vertices.size(); ++v) offset[v + 1] += offset[v];
    std::vector<int> touching(offset.back());
    {
        std::vector<uint32_t> fill(offset.begin(), offset.end() - 1);
        for (size_t i = 0; i < lines.size(); ++i) {
            touching[fill[lines[i].start]++] = int(i);
            if (lines[i].end != lines[i].start) touching[fill[lines[i].end]++] = int(i);
        }
    }

    // A segment removed at one vertex is gone for the vertices after it;
    // dropping all marked ones at the end in one stable pass keeps the
    // remaining segments in their order.
    std::vector<char> removed(lines.size(), 0);
    std::vector<char> marked(lines.size(), 0);
    std::vector<int> current;
    bool anyRemoved = false;
    for (size_t v = 0; v < vertices.size(); ++v) {
        if (balance.refs[v] <= 2) continue;
        current.clear();
        for (uint32_t k = offset[v]; k < offset[v + 1]; ++k)
            if (!removed[touching[k]]) current.push_back(touching[k]);
        for (size_t a = 0; a < current.size(); ++a) {
            const Segment& sa = lines[current[a]];
            for (size_t b = a + 1; b < current.size(); ++b) {
                const Segment& sb = lines[current[b]];
                bool same = (sa.start == sb.start && sa.end == sb.end) ||
                            (sa.start == sb.end && sa.end == sb.start);
                if (same) marked[current[a]] = marked[current[b]] = 1;
            }
        }
        for (int i : current) {
            if (marked[i]) {
                removed[i] = 1;
                marked[i] = 0;
                anyRemoved = true;
            }
        }
    }
    if (!anyRemoved) return;

    size_t kept = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (!removed[i]) lines[kept++] = lines[i];
    lines.resize(kept);
}

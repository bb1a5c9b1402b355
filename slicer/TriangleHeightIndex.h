#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/Matrix4f.h"

class CuttingPlane;
class StlModel;

// Triangles of a mesh sorted into height bands, so that cutting a layer only
// visits the triangles near it instead of the whole mesh. Built once per model
// and transform; read-only afterwards, so layers may query it from several
// threads at once.
class TriangleHeightIndex {
public:
    // The model must outlive the index and stay unchanged. Built on up to
    // `threads` threads (0: all the machine offers); the index is the same
    // whatever the number.
    TriangleHeightIndex(const StlModel& model, const Matrix4f& T, unsigned threads = 0);

    // Indices of the triangles that give cut points at z, in mesh order.
    void Spanning(float z, std::vector<uint32_t>& out) const;

    // The same plane as CalcCuttingPlane(model, z, plane, T), visiting only the
    // triangles that span z. scratch holds the candidate list between calls.
    void Cut(float z, CuttingPlane& plane, std::vector<uint32_t>& scratch) const;
    void Cut(float z, CuttingPlane& plane) const;

    size_t BandCount() const { return m_bandStart.empty() ? 0 : m_bandStart.size() - 1; }

private:
    size_t BandOf(float z) const;

    const StlModel& m_model;
    Matrix4f m_transform;
    // Per triangle: lowest and highest transformed corner. Left uninitialised
    // until the thread that fills a part of them writes it, so that their
    // memory is first touched by many threads instead of one.
    std::unique_ptr<float[]> m_low, m_high;
    float m_bottom = 0, m_top = 0;     // of all corners
    float m_bandHeight = 1;
    std::vector<uint32_t> m_bandStart;  // band b lists m_members[m_bandStart[b] .. m_bandStart[b+1])
    std::unique_ptr<uint32_t[]> m_members;  // triangle indices, ascending within a band
    std::vector<uint32_t> m_unbounded;  // triangles with a non-finite corner height
};

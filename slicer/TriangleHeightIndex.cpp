#include "slicer/TriangleHeightIndex.h"

#include <algorithm>
#include <cmath>

#include "common/ParallelFor.h"
#include "geometry/StlModel.h"
#include "slicer/CuttingPlane.h"
#include "slicer/TriangleCut.h"

namespace {
// Enough bands for any real model; a cap keeps a degenerate mesh (one huge
// triangle among many tiny ones) from asking for unbounded memory.
constexpr size_t kMaxBands = size_t(1) << 20;
// Below this many triangles the index is built on one thread.
constexpr size_t kMinTrianglesPerChunk = 8192;
}  // namespace

TriangleHeightIndex::TriangleHeightIndex(const StlModel& model, const Matrix4f& T, unsigned threads)
    : m_model(model), m_transform(T)
{
    const size_t count = model.triangles.size();
    m_low.reset(new float[count]);
    m_high.reset(new float[count]);
    if (threads == 0) threads = HardwareThreads();
    const size_t chunks = ChunkCount(count, threads, kMinTrianglesPerChunk);

    // Heights of every triangle, slice by slice. Each slice keeps its own
    // bounds, extent sum and non-finite list; merged in slice order they are
    // those of one pass (the extent sum only sizes the bands, which changes
    // the work of a query, never its answer).
    struct Slice {
        float bottom = 0, top = 0;
        bool any = false;
        double extentSum = 0;
        std::vector<uint32_t> unbounded;
        std::vector<uint32_t> bandCounts;  // per band, for the filling below
        size_t begin = 0, end = 0;
    };
    std::vector<Slice> slices(chunks);
    ParallelChunks(count, threads, kMinTrianglesPerChunk, [&](size_t chunk, size_t begin, size_t end) {
        Slice& slice = slices[chunk];
        slice.begin = begin;
        slice.end = end;
        for (size_t i = begin; i < end; ++i) {
            const Triangle& t = model.triangles[i];
            // Transformed exactly as the cut transforms them, so that the band
            // test and the cut agree on every corner.
            float a = T.TransformZ(t.V1), b = T.TransformZ(t.V2), c = T.TransformZ(t.V3);
            if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) {
                m_low[i] = m_high[i] = NAN;  // left out of every band
                slice.unbounded.push_back(uint32_t(i));
                continue;
            }
            float low = std::min({a, b, c}), high = std::max({a, b, c});
            m_low[i] = low;
            m_high[i] = high;
            if (!slice.any) { slice.bottom = low; slice.top = high; slice.any = true; }
            slice.bottom = std::min(slice.bottom, low);
            slice.top = std::max(slice.top, high);
            slice.extentSum += high - low;
        }
    });
    bool any = false;
    double extentSum = 0;
    for (Slice& slice : slices) {
        extentSum += slice.extentSum;
        m_unbounded.insert(m_unbounded.end(), slice.unbounded.begin(), slice.unbounded.end());
        if (!slice.any) continue;
        if (!any) { m_bottom = slice.bottom; m_top = slice.top; any = true; }
        m_bottom = std::min(m_bottom, slice.bottom);
        m_top = std::max(m_top, slice.top);
    }

    // Bands about as high as the average triangle: each triangle then sits in
    // about two bands, and a layer looks at little more than what it cuts.
    size_t bands = 1;
    double range = double(m_top) - double(m_bottom);
    if (any && range > 0 && count > 0) {
        double mean = extentSum / double(count);
        double wanted = mean > 0 ? range / mean : double(kMaxBands);
        bands = size_t(std::clamp(std::ceil(wanted), 1.0, double(kMaxBands)));
        m_bandHeight = float(range / double(bands));
        if (!(m_bandHeight > 0)) { bands = 1; m_bandHeight = 1; }
    }

    auto bandRange = [&](size_t i, size_t& first, size_t& last) {
        if (!std::isfinite(m_low[i]) || !std::isfinite(m_high[i])) return false;
        first = BandOf(m_low[i]);
        last = BandOf(m_high[i]);
        return true;
    };
    m_bandStart.assign(bands + 1, 0);
    // Per-slice band counts cost bands × slices; where that would outgrow the
    // mesh itself (a degenerate mesh asking for a million bands) the bands
    // are counted in one slice.
    if (bands * slices.size() > count) {
        slices.resize(1);
        slices[0].begin = 0;
        slices[0].end = count;
    }

    // Each slice counts its triangles per band; a band lists the members of
    // slice 0, then slice 1 and so on, so every band stays in mesh order.
    ParallelFor(slices.size(), threads, [&](size_t chunk) {
        Slice& slice = slices[chunk];
        slice.bandCounts.assign(bands, 0);
        for (size_t i = slice.begin; i < slice.end; ++i) {
            size_t first, last;
            if (!bandRange(i, first, last)) continue;
            for (size_t b = first; b <= last; ++b) ++slice.bandCounts[b];
        }
    });
    for (size_t b = 0; b < bands; ++b) {
        uint32_t total = 0;
        for (Slice& slice : slices) {
            const uint32_t n = slice.bandCounts[b];
            slice.bandCounts[b] = total;  // from here on: the slice's offset within the band
            total += n;
        }
        m_bandStart[b + 1] = m_bandStart[b] + total;
    }
    m_members.reset(new uint32_t[m_bandStart[bands]]);
    ParallelFor(slices.size(), threads, [&](size_t chunk) {
        Slice& slice = slices[chunk];
        std::vector<uint32_t>& fill = slice.bandCounts;
        for (size_t b = 0; b < bands; ++b) fill[b] += m_bandStart[b];
        for (size_t i = slice.begin; i < slice.end; ++i) {
            size_t first, last;
            if (!bandRange(i, first, last)) continue;
            for (size_t b = first; b <= last; ++b) m_members[fill[b]++] = uint32_t(i);
        }
    });
}

size_t TriangleHeightIndex::BandOf(float z) const
{
    // Monotone in z, so lowZ < z <= highZ puts z's band between theirs.
    float band = std::floor((z - m_bottom) / m_bandHeight);
    size_t last = m_bandStart.size() - 2;
    if (!(band > 0)) return 0;
    if (band >= float(last)) return last;
    return size_t(band);
}

void TriangleHeightIndex::Spanning(float z, std::vector<uint32_t>& out) const
{
    out.clear();
    // Only a height strictly above the lowest corner and at most the highest
    // can cut a finite triangle (this also turns away NaN).
    if (z > m_bottom && z <= m_top) {
        size_t band = BandOf(z);
        for (uint32_t k = m_bandStart[band]; k < m_bandStart[band + 1]; ++k) {
            uint32_t i = m_members[k];
            if (SpansHeight(m_low[i], m_high[i], z)) out.push_back(i);
        }
    }
    if (m_unbounded.empty()) return;
    // Triangles with infinite or NaN corners are handed to every cut, which
    // decides for itself as the full walk would.
    size_t banded = out.size();
    out.insert(out.end(), m_unbounded.begin(), m_unbounded.end());
    std::inplace_merge(out.begin(), out.begin() + std::ptrdiff_t(banded), out.end());
}

void TriangleHeightIndex::Cut(float z, CuttingPlane& plane, std::vector<uint32_t>& scratch) const
{
    BeginCut(m_model, z, plane, m_transform);
    Spanning(z, scratch);
    for (uint32_t i : scratch) CutTriangle(m_model.triangles[i], z, m_transform, plane);
}

void TriangleHeightIndex::Cut(float z, CuttingPlane& plane) const
{
    std::vector<uint32_t> scratch;
    Cut(z, plane, scratch);
}

#include "ui/draw/FaceCulling.h"

#include <cmath>

#include "common/ParallelFor.h"

namespace {

// A corner in window pixels (origin at the viewport's centre, which moves
// nothing in an area), or false when the triangle must be kept whatever it
// faces.
bool ToWindow(const double m[16], const float* p, double halfWidth, double halfHeight, double& x, double& y)
{
    const double w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
    if (!(w > 1e-6))
        return false;
    const double nx = (m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12]) / w;
    const double ny = (m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13]) / w;
    // Far outside the window the driver's clipping takes over.
    if (!(std::abs(nx) < 4 && std::abs(ny) < 4))
        return false;
    x = nx * halfWidth;
    y = ny * halfHeight;
    return true;
}

// Appends the corners of the triangles in [begin, end) that may face the camera.
void KeepFacing(const std::vector<float>& positions, const double m[16], double hw, double hh, size_t begin,
                size_t end, std::vector<uint32_t>& out)
{
    const double d = kWindowSlack;
    for (size_t t = begin; t < end; ++t) {
        const float* p = &positions[9 * t];
        double ax, ay, bx, by, cx, cy;
        bool away = false;
        if (ToWindow(m, p, hw, hh, ax, ay) && ToWindow(m, p + 3, hw, hh, bx, by) &&
            ToWindow(m, p + 6, hw, hh, cx, cy)) {
            const double ux = bx - ax, uy = by - ay, vx = cx - ax, vy = cy - ay;
            const double twiceArea = ux * vy - uy * vx;
            // Each edge vector may change by 2d per coordinate: the area moves
            // by at most this much.
            const double slack = 2 * d * (std::abs(ux) + std::abs(uy) + std::abs(vx) + std::abs(vy)) + 8 * d * d;
            away = twiceArea < -slack;
        }
        if (!away) {
            const uint32_t k = uint32_t(3 * t);
            out.push_back(k);
            out.push_back(k + 1);
            out.push_back(k + 2);
        }
    }
}

}  // namespace

void FrontFacingTriangles(const std::vector<float>& positions, const double clipFromModel[16], double width,
                          double height, std::vector<uint32_t>& indices)
{
    indices.clear();
    const size_t triangles = positions.size() / 9;
    const double hw = width * 0.5, hh = height * 0.5;
    // Every frame, twice for a model: on all cores, joined in order.
    constexpr size_t kChunk = 4096;
    const unsigned threads = HardwareThreads();
    std::vector<std::vector<uint32_t>> parts(ChunkCount(triangles, threads, kChunk));
    ParallelChunks(triangles, threads, kChunk, [&](size_t chunk, size_t begin, size_t end) {
        parts[chunk].reserve((end - begin) * 3);
        KeepFacing(positions, clipFromModel, hw, hh, begin, end, parts[chunk]);
    });
    size_t total = 0;
    for (const auto& part : parts)
        total += part.size();
    indices.reserve(total);
    for (const auto& part : parts)
        indices.insert(indices.end(), part.begin(), part.end());
}

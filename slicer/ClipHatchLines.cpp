#include <algorithm>
#include <cmath>
#include <exception>

#include "common/Diagnostics.h"
#include "slicer/ClipperPaths.h"
#include "slicer/CuttingPlane.h"
#include "slicer/HatchLines.h"
#include "slicer/HatchPieces.h"

namespace {

// Pieces shorter than this print nothing, and two pieces of one line whose
// ends are this close are one (the hatching's duplicate-hit distance).
const float kSameHit = 0.0001f;

// The part of segment a-b inside the box, as parameters t0 < t1 of a + (b - a) t;
// false when it misses the box.
bool ClipToBox(const Vector2f& a, const Vector2f& b, float x0, float y0, float x1, float y1, float& t0, float& t1)
{
    t0 = 0;
    t1 = 1;
    const float d[2] = {b.x - a.x, b.y - a.y};
    const float lo[2] = {x0 - a.x, y0 - a.y};
    const float hi[2] = {x1 - a.x, y1 - a.y};
    for (int axis = 0; axis < 2; ++axis) {
        if (d[axis] == 0) {
            if (lo[axis] > 0 || hi[axis] < 0)
                return false;
            continue;
        }
        float e0 = lo[axis] / d[axis], e1 = hi[axis] / d[axis];
        if (e0 > e1)
            std::swap(e0, e1);
        t0 = std::max(t0, e0);
        t1 = std::min(t1, e1);
    }
    return t0 < t1;
}

}  // namespace

std::vector<LinePiece> LinePiecesInside(const HatchLines& lines, const ClipperLib::Paths& region,
                                        const ClipperGrid& grid)
{
    std::vector<LinePiece> merged;
    if (region.empty() || !(lines.spacing > 0))
        return merged;

    // The lines span the model's whole box; only the part over the region
    // goes to the library, which keeps its coordinates small.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const ClipperLib::Path& ring : region)
        for (const ClipperLib::IntPoint& q : ring) {
            const Vector2f p = grid.FromGrid(q);
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    const float margin = 0.01f;
    ClipperLib::Paths open;
    for (long k = 0; k < lines.count; ++k) {
        const Vector2f a = lines.Start(k), b = lines.End(k);
        float t0, t1;
        if (!ClipToBox(a, b, x0 - margin, y0 - margin, x1 + margin, y1 + margin, t0, t1))
            continue;
        open.push_back({grid.ToGrid(a + (b - a) * t0), grid.ToGrid(a + (b - a) * t1)});
    }
    if (open.empty())
        return merged;

    ClipperLib::Paths inside;
    try {
        ClipperLib::Clipper clip;
        clip.AddPaths(open, ClipperLib::ptSubject, false);
        clip.AddPaths(region, ClipperLib::ptClip, true);
        ClipperLib::PolyTree tree;
        clip.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        ClipperLib::OpenPathsFromPolyTree(tree, inside);
    } catch (const std::exception& e) {
        // A guard only: the grid keeps far inside the library's range.
        DiagPrintf("Infill could not be clipped: %s\n", e.what());
        return merged;
    }

    // The library keeps no record of which line a piece came from: the
    // piece's offset across the lines tells, as they lie spacing apart. A
    // piece comes back as distances along its line, measured from the
    // library's end points converted back from the grid; the points printed
    // are then made on the float line itself at those distances (see
    // PieceEnds), so every point of one line lies on that line.
    std::vector<LinePiece> pieces;
    pieces.reserve(inside.size());
    const Vector2f along = -lines.dir;  // from a line's start towards its end
    for (const ClipperLib::Path& path : inside) {
        if (path.size() < 2)
            continue;
        const Vector2f a = grid.FromGrid(path.front()), b = grid.FromGrid(path.back());
        const Vector2f mid = (a + b) * 0.5f;
        const long line = std::lround(((mid - lines.center).dot(lines.normal) - lines.first) / lines.spacing);
        const Vector2f start = lines.Start(line);
        float from = (a - start).dot(along), to = (b - start).dot(along);
        for (const ClipperLib::IntPoint& q : path) {  // a piece may carry points on its way
            const float t = (grid.FromGrid(q) - start).dot(along);
            from = std::min(from, t);
            to = std::max(to, t);
        }
        pieces.push_back({line, from, to});
    }
    std::sort(pieces.begin(), pieces.end(), [](const LinePiece& p, const LinePiece& q) {
        return p.line != q.line ? p.line < q.line : p.from < q.from;
    });

    for (size_t i = 0; i < pieces.size();) {
        LinePiece joined = pieces[i];
        for (++i; i < pieces.size() && pieces[i].line == joined.line && pieces[i].from - joined.to < kSameHit; ++i)
            joined.to = std::max(joined.to, pieces[i].to);
        if (joined.to - joined.from < kSameHit)
            continue;
        merged.push_back(joined);
    }
    return merged;
}

void LineCrossings::LinesBetween(double lo, double hi, long& first, long& last) const
{
    first = std::max({0L, m_only[0], long(std::floor((lo - m_lines.first) / m_lines.spacing)) - 1});
    last = std::min({m_lines.count - 1, m_only[1], long(std::ceil((hi - m_lines.first) / m_lines.spacing)) + 1});
}

void LineCrossings::AddEdge(double x0, double y0, double x1, double y1)
{
    const double u0 = Across(x0, y0), u1 = Across(x1, y1);
    if (u0 == u1)
        return;  // along a line: it crosses none
    const double t0 = Along(x0, y0), t1 = Along(x1, y1);
    long k0, k1;
    LinesBetween(std::min(u0, u1), std::max(u0, u1), k0, k1);
    for (long k = k0; k <= k1; ++k) {
        const double c = m_lines.Offset(k);
        if ((u0 > c) != (u1 > c))
            m_crossings.push_back({k, t0 + (c - u0) / (u1 - u0) * (t1 - t0)});
    }
}

std::vector<LinePiece> LineCrossings::Stretches()
{
    std::sort(m_crossings.begin(), m_crossings.end(), [](const Crossing& a, const Crossing& b) {
        return a.line != b.line ? a.line < b.line : a.t < b.t;
    });
    std::vector<LinePiece> merged;
    for (size_t i = 0; i + 1 < m_crossings.size();) {
        if (m_crossings[i].line != m_crossings[i + 1].line) {
            ++i;  // an odd crossing left over: only an open ring leaves one
            continue;
        }
        LinePiece piece{m_crossings[i].line, float(m_crossings[i].t), float(m_crossings[i + 1].t)};
        i += 2;
        if (!merged.empty() && merged.back().line == piece.line && piece.from - merged.back().to < kSameHit)
            merged.back().to = std::max(merged.back().to, piece.to);
        else
            merged.push_back(piece);
    }
    merged.erase(std::remove_if(merged.begin(), merged.end(),
                                [](const LinePiece& p) { return p.to - p.from < kSameHit; }),
                 merged.end());
    return merged;
}

std::vector<LinePiece> LineStretchesInside(const HatchLines& lines, const ClipperLib::Paths& region,
                                           const ClipperGrid& grid)
{
    if (region.empty() || !(lines.spacing > 0) || lines.count <= 0)
        return {};
    LineCrossings crossings(lines);
    for (const ClipperLib::Path& ring : region)
        for (size_t i = 0; i < ring.size(); ++i) {
            double x0, y0, x1, y1;
            grid.FromGrid(ring[i], x0, y0);
            grid.FromGrid(ring[(i + 1) % ring.size()], x1, y1);
            crossings.AddEdge(x0, y0, x1, y1);
        }
    return crossings.Stretches();
}

void PieceEnds(const HatchLines& lines, const LinePiece& piece, std::vector<Vector2f>& result)
{
    const Vector2f along = -lines.dir;
    const Vector2f start = lines.Start(piece.line);
    result.push_back(start + along * piece.from);
    result.push_back(start + along * piece.to);
}

void ClipHatchLines(const HatchLines& lines, const std::vector<Poly>& boundary, const std::vector<Vector2f>& points,
                    std::vector<Vector2f>& result)
{
    const ClipperGrid grid = ClipperGrid::Around(points);
    for (const LinePiece& piece : LinePiecesInside(lines, grid.Rings(boundary, points), grid))
        PieceEnds(lines, piece, result);
}

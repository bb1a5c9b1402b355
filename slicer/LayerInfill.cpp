#include "slicer/LayerInfill.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "common/Diagnostics.h"
#include "slicer/CuttingPlane.h"
#include "slicer/HatchPieces.h"

namespace {

// The inside is taken this much wider than the shell's centre line: the
// points the fast hatching computed on its own ring at that depth stay
// inside, and a line is cut only where it strays by more than a rounding.
constexpr double kSlack = 0.04;
// Arcs of the inside's rounded corners stray inwards from the circle by at
// most this (the library's last chord of an arc by up to 2.25 times as much),
// so with the slack above no line comes nearer the edge than the shell's
// centre line less 0.05 mm.
constexpr double kArcTolerance = 0.002;
// How much more than half a skin line distance the skin reaches into the
// covered part.
constexpr double kWidening = 0.05;
// Skin smaller than this (in mm^2) is a sliver the layers' own rounding made.
constexpr double kSmallestSkin = 0.01;
// Stretches of one line closer than this are one, and shorter ones print nothing.
constexpr float kSameHit = 0.0001f;

using Stretches = std::vector<LinePiece>;

// The stretches of line k, found by binary search in stretches sorted by line.
std::pair<Stretches::const_iterator, Stretches::const_iterator> OnLine(const Stretches& all, long k)
{
    return std::equal_range(all.begin(), all.end(), LinePiece{k, 0, 0},
                            [](const LinePiece& a, const LinePiece& b) { return a.line < b.line; });
}

// [from, to] less every stretch of `cut` on line k, appended to out.
void Subtract(float from, float to, const Stretches& cut, long k, std::vector<std::pair<float, float>>& out)
{
    auto [first, last] = OnLine(cut, k);
    float at = from;
    for (auto it = first; it != last && at < to; ++it) {
        if (it->to <= at)
            continue;
        if (it->from > at)
            out.emplace_back(at, std::min(it->from, to));
        at = std::max(at, it->to);
    }
    if (at < to)
        out.emplace_back(at, to);
}

// The sparse segments, each cut to the inside (when given) and out of the
// skin (when given).
void FitSparse(const std::vector<Vector2f>& sparse, const HatchLines& lines, const Stretches* inside,
               const Stretches* skin, std::vector<Vector2f>& result)
{
    const Vector2f along = -lines.dir;
    std::vector<std::pair<float, float>> kept, parts;
    for (size_t i = 0; i + 1 < sparse.size(); i += 2) {
        const Vector2f& p0 = sparse[i];
        const Vector2f& p1 = sparse[i + 1];
        const Vector2f mid = (p0 + p1) * 0.5f;
        const long k = std::lround(((mid - lines.center).dot(lines.normal) - lines.first) / lines.spacing);
        const Vector2f start = lines.Start(k);
        const float t0 = (p0 - start).dot(along), t1 = (p1 - start).dot(along);
        const float lo = std::min(t0, t1), hi = std::max(t0, t1);

        kept.clear();
        if (inside) {
            auto [first, last] = OnLine(*inside, k);
            for (auto it = first; it != last; ++it) {
                const float a = std::max(lo, it->from), b = std::min(hi, it->to);
                if (b > a)
                    kept.emplace_back(a, b);
            }
        } else {
            kept.emplace_back(lo, hi);
        }
        parts.clear();
        for (const auto& [a, b] : kept) {
            if (skin)
                Subtract(a, b, *skin, k, parts);
            else
                parts.emplace_back(a, b);
        }
        if (parts.size() == 1 && parts[0].first == lo && parts[0].second == hi) {
            result.push_back(p0);  // untouched: exactly as the hatching made it
            result.push_back(p1);
            continue;
        }
        const bool reversed = t1 < t0;
        if (reversed)
            std::reverse(parts.begin(), parts.end());
        for (const auto& [a, b] : parts) {
            if (b - a < kSameHit)
                continue;
            result.push_back(start + along * (reversed ? b : a));
            result.push_back(start + along * (reversed ? a : b));
        }
    }
}

double AreaMm2(const ClipperLib::Path& path)
{
    return std::fabs(ClipperLib::Area(path)) / (ClipperGrid::kUnitsPerMm * ClipperGrid::kUnitsPerMm);
}

// Where the layer is not covered by every one of its neighbours: the part of
// the inside outside each neighbour's material, together. (Inside minus the
// neighbours' common part, but without intersecting the neighbours: their
// outlines run close beside each other along every wall and cross many
// times, where the inside keeps clear of them.)
ClipperLib::Paths Uncovered(const ClipperLib::Paths& inside, const LayerCover& cover)
{
    if (cover.beyondThePart)
        return inside;
    // Between vertical walls the neighbours are cut the same to the bit, and
    // cover all of it.
    if (std::all_of(cover.neighbours.begin(), cover.neighbours.end(),
                    [&](const ClipperLib::Paths* n) { return *n == *cover.material; }))
        return {};
    // Each neighbour winds once round its material; a frame round the inside,
    // turned the other way once for each, leaves a winding below 0 exactly
    // where not every neighbour covers. (One pass over all of them: their
    // outlines cross each other less often than it costs to run the library
    // once a neighbour.)
    long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (const ClipperLib::Path& path : inside)
        for (const ClipperLib::IntPoint& q : path) {
            x0 = any ? std::min<long>(x0, q.X) : q.X;
            y0 = any ? std::min<long>(y0, q.Y) : q.Y;
            x1 = any ? std::max<long>(x1, q.X) : q.X;
            y1 = any ? std::max<long>(y1, q.Y) : q.Y;
            any = true;
        }
    if (!any)
        return {};
    const long m = 1000000;
    const ClipperLib::Path frame = {{x0 - m, y0 - m}, {x0 - m, y1 + m}, {x1 + m, y1 + m}, {x1 + m, y0 - m}};
    ClipperLib::Clipper c;
    c.AddPaths(inside, ClipperLib::ptSubject, true);
    for (const ClipperLib::Paths* neighbour : cover.neighbours) {
        c.AddPaths(*neighbour, ClipperLib::ptClip, true);
        c.AddPath(frame, ClipperLib::ptClip, true);
    }
    ClipperLib::Paths uncovered;
    c.Execute(ClipperLib::ctIntersection, uncovered, ClipperLib::pftNonZero, ClipperLib::pftNegative);
    return uncovered;
}

// The uncovered inside, widened into the covered part by half a skin line
// distance and a little (the skin lines are kept inside on their own): the
// circle of that radius round any uncovered point then lies in the skin, and
// one of the lines, spacing apart, crosses it; so no stretch of an uncovered
// surface falls between two lines that both miss it.
ClipperLib::Paths SkinOf(const ClipperLib::Paths& inside, const LayerCover& cover, float spacing)
{
    ClipperLib::Paths uncovered = Uncovered(inside, cover);
    uncovered.erase(std::remove_if(uncovered.begin(), uncovered.end(),
                                   [](const ClipperLib::Path& p) { return AreaMm2(p) < kSmallestSkin; }),
                    uncovered.end());
    if (uncovered.empty() || !(spacing > 0))
        return uncovered;
    // Square corners: at least the width everywhere, and no arcs to make.
    ClipperLib::ClipperOffset offset;
    offset.AddPaths(uncovered, ClipperLib::jtSquare, ClipperLib::etClosedPolygon);
    ClipperLib::Paths wider;
    offset.Execute(wider, (0.5 * spacing + kWidening) * ClipperGrid::kUnitsPerMm);
    return wider;
}

// The stretches both lists hold, line by line.
Stretches Common(const Stretches& a, const Stretches& b)
{
    Stretches both;
    size_t j = 0;
    for (const LinePiece& p : a) {
        while (j < b.size() && (b[j].line < p.line || (b[j].line == p.line && b[j].to <= p.from)))
            ++j;
        for (size_t m = j; m < b.size() && b[m].line == p.line && b[m].from < p.to; ++m) {
            const float from = std::max(p.from, b[m].from), to = std::min(p.to, b[m].to);
            if (to - from >= kSameHit)
                both.push_back({p.line, from, to});
        }
    }
    return both;
}

// The stretches of every line inside the plane's material and at least
// depth from its edges: the material's crossings pair up along each line as
// the region's do (LineStretchesInside), and every edge takes out what of
// each line passes nearer than depth (its capsule's chord), so the inside
// is exact, round corners and all, with no offset made. Only lines
// firstLine to lastLine are looked at.
Stretches DeepStretches(const HatchLines& lines, const CuttingPlane& plane, double depth, long firstLine = 0,
                        long lastLine = std::numeric_limits<long>::max())
{
    if (!(lines.spacing > 0) || lines.count <= 0)
        return {};
    LineCrossings crossings(lines);
    crossings.OnlyLines(firstLine, lastLine);
    struct Near {
        long line;
        double from, to;
    };
    std::vector<Near> near;
    for (const Poly& poly : plane.polygons) {
        const size_t n = poly.points.size();
        for (size_t i = 0; i < n; ++i) {
            const Vector2f& a = plane.vertices[size_t(poly.points[i])];
            const Vector2f& b = plane.vertices[size_t(poly.points[(i + 1) % n])];
            crossings.AddEdge(a.x, a.y, b.x, b.y);
            if (!(depth > 0))
                continue;
            // In (u, t) the edge runs from (u0, t0) to (u1, t1); the points
            // of line u = c nearer than depth form one interval of t: the
            // chords of the two end circles and of the band between them.
            const double u0 = crossings.Across(a.x, a.y), u1 = crossings.Across(b.x, b.y);
            const double t0 = crossings.Along(a.x, a.y), t1 = crossings.Along(b.x, b.y);
            const double du = u1 - u0, dt = t1 - t0, length = std::hypot(du, dt);
            long k0, k1;
            crossings.LinesBetween(std::min(u0, u1) - depth, std::max(u0, u1) + depth, k0, k1);
            for (long k = k0; k <= k1; ++k) {
                const double c = lines.Offset(k);
                double from = 1e300, to = -1e300;
                for (const auto& [uc, tc] : {std::pair{u0, t0}, std::pair{u1, t1}}) {
                    const double h = depth * depth - (c - uc) * (c - uc);
                    if (h > 0) {
                        from = std::min(from, tc - std::sqrt(h));
                        to = std::max(to, tc + std::sqrt(h));
                    }
                }
                if (length > 0 && du != 0) {
                    // The band: |cross(p - a, e)| < depth and 0 < dot(p - a, e) < length,
                    // with p = (c, x) and e the edge's unit direction.
                    const double eu = du / length, et = dt / length;
                    const double x1 = t0 + ((c - u0) * et - depth) / eu, x2 = t0 + ((c - u0) * et + depth) / eu;
                    double lo = std::min(x1, x2), hi = std::max(x1, x2);
                    if (et != 0) {
                        const double y1 = t0 - (c - u0) * eu / et, y2 = t0 + (length - (c - u0) * eu) / et;
                        lo = std::max(lo, std::min(y1, y2));
                        hi = std::min(hi, std::max(y1, y2));
                    } else if ((c - u0) * eu <= 0 || (c - u0) * eu >= length) {
                        hi = lo;  // beside the edge's ends only
                    }
                    if (hi > lo) {
                        from = std::min(from, lo);
                        to = std::max(to, hi);
                    }
                } else if (length > 0 && std::fabs(c - u0) < depth) {
                    // An edge along the lines: the band is the strip over its span.
                    from = std::min(from, std::min(t0, t1));
                    to = std::max(to, std::max(t0, t1));
                }
                if (to > from)
                    near.push_back({k, from, to});
            }
        }
    }
    std::sort(near.begin(), near.end(), [](const Near& a, const Near& b) {
        return a.line != b.line ? a.line < b.line : a.from < b.from;
    });
    // The material's stretches less every edge's near part.
    Stretches inside;
    size_t j = 0;
    for (const LinePiece& piece : crossings.Stretches()) {
        while (j < near.size() && near[j].line < piece.line)
            ++j;
        double at = piece.from;
        const double end = piece.to;
        for (size_t m = j; m < near.size() && near[m].line == piece.line && at < end; ++m) {
            if (near[m].to <= at)
                continue;
            if (near[m].from > at && float(std::min(near[m].from, end)) - float(at) >= kSameHit)
                inside.push_back({piece.line, float(at), float(std::min(near[m].from, end))});
            at = std::max(at, near[m].to);
        }
        if (at < end && float(end) - float(at) >= kSameHit)
            inside.push_back({piece.line, float(at), float(end)});
    }
    return inside;
}

}  // namespace

ClipperLib::Paths InsideShells(const ClipperLib::Paths& material, float depth)
{
    const double inset = std::max(0.0, double(depth) - kSlack);
    if (inset == 0)
        return material;
    // Mitred, not rounded: no arcs to make at the material's inner corners,
    // where the inside then stops a little short of the true one. It only
    // says where skin starts, before the skin is widened by a line; the lines
    // themselves are held inside exactly (DeepStretches).
    ClipperLib::ClipperOffset offset(2.0);
    offset.AddPaths(material, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths inside;
    offset.Execute(inside, -inset * ClipperGrid::kUnitsPerMm);
    return inside;
}

void HatchLayer(const CuttingPlane& plane, const InfillHatching& h, const LayerCover* cover,
                std::vector<Vector2f>& result)
{
    const size_t before = result.size();
    std::vector<Vector2f> sparse;
    plane.CalcInFill(sparse, h.layerNumber, h.spacing, h.rotation, h.rotationPerLayer);
    if (!h.guard && cover == nullptr) {
        result.insert(result.end(), sparse.begin(), sparse.end());
        return;
    }
    try {
        const double guardDepth = std::max(0.0, double(h.shellDepth) - kSlack);
        ClipperLib::Paths skin;
        // Without a neighbour to leave anything uncovered there is no skin,
        // nor any inside to find for it.
        if (cover != nullptr && (cover->beyondThePart || !cover->neighbours.empty()))
            skin = SkinOf(InsideShells(*cover->material, h.shellDepth), *cover, h.skinSpacing);

        HatchLines lines;
        if (!sparse.empty() && plane.MakeHatchLines(h.layerNumber, h.spacing, h.rotation, h.rotationPerLayer, lines)) {
            const Stretches in = h.guard ? DeepStretches(lines, plane, guardDepth) : Stretches();
            const Stretches out = skin.empty() ? Stretches() : LineStretchesInside(lines, skin, *cover->grid);
            FitSparse(sparse, lines, h.guard ? &in : nullptr, skin.empty() ? nullptr : &out, result);
        }
        HatchLines skinLines;
        if (!skin.empty() &&
            plane.MakeHatchLines(h.layerNumber, h.skinSpacing, h.rotation, h.rotationPerLayer, skinLines,
                                 "Solid infill")) {
            // The skin is seldom more than a part of the layer: only the
            // lines that cross it need their inside.
            const Stretches inSkin = LineStretchesInside(skinLines, skin, *cover->grid);
            if (!inSkin.empty()) {
                const Stretches pieces = Common(
                    inSkin, DeepStretches(skinLines, plane, guardDepth, inSkin.front().line, inSkin.back().line));
                for (const LinePiece& piece : pieces)
                    PieceEnds(skinLines, piece, result);
            }
        }
    } catch (const std::exception& e) {
        // A guard only: the grid keeps far inside the library's range.
        DiagPrintf("Infill of layer %d could not be fitted inside the shells: %s\n", h.layerNumber, e.what());
        result.resize(before);
        result.insert(result.end(), sparse.begin(), sparse.end());
    }
}

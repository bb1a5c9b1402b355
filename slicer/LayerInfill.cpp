#include "slicer/LayerInfill.h"

#include <algorithm>
#include <cmath>
#include <exception>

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

ClipperLib::Paths Clip(const ClipperLib::Paths& subject, const ClipperLib::Paths& clip, ClipperLib::ClipType type)
{
    ClipperLib::Clipper c;
    c.AddPaths(subject, ClipperLib::ptSubject, true);
    c.AddPaths(clip, ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    c.Execute(type, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

// The uncovered inside, widened by one skin line into the covered part and
// kept inside: a skin is then never narrower than the lines that fill it,
// so no stretch of an uncovered surface falls between two lines that both
// miss it, and its lines reach over the edge of the sparse infill below.
ClipperLib::Paths SkinOf(const ClipperLib::Paths& inside, const ClipperLib::Paths& covered, float spacing)
{
    ClipperLib::Paths uncovered = Clip(inside, covered, ClipperLib::ctDifference);
    uncovered.erase(std::remove_if(uncovered.begin(), uncovered.end(),
                                   [](const ClipperLib::Path& p) { return AreaMm2(p) < kSmallestSkin; }),
                    uncovered.end());
    if (uncovered.empty() || !(spacing > 0))
        return uncovered;
    ClipperLib::ClipperOffset offset(2.0, kArcTolerance * ClipperGrid::kUnitsPerMm);
    offset.AddPaths(uncovered, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths wider;
    offset.Execute(wider, double(spacing) * ClipperGrid::kUnitsPerMm);
    return Clip(wider, inside, ClipperLib::ctIntersection);
}

}  // namespace

ClipperLib::Paths InsideShells(const ClipperLib::Paths& material, float depth)
{
    const double inset = std::max(0.0, double(depth) - kSlack);
    if (inset == 0)
        return material;
    ClipperLib::ClipperOffset offset(2.0, kArcTolerance * ClipperGrid::kUnitsPerMm);
    offset.AddPaths(material, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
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
        ClipperGrid ownGrid;
        ClipperLib::Paths ownMaterial;
        const ClipperGrid* grid = cover ? cover->grid : &ownGrid;
        const ClipperLib::Paths* material = cover ? cover->material : &ownMaterial;
        if (cover == nullptr) {
            ownGrid = ClipperGrid::Around(plane.vertices);
            ownMaterial = MaterialRegion(ownGrid, plane.polygons, plane.vertices);
        }
        const ClipperLib::Paths inside = InsideShells(*material, h.shellDepth);

        const ClipperLib::Paths skin = cover ? SkinOf(inside, cover->covered, h.skinSpacing) : ClipperLib::Paths();

        HatchLines lines;
        if (!sparse.empty() && plane.MakeHatchLines(h.layerNumber, h.spacing, h.rotation, h.rotationPerLayer, lines)) {
            const Stretches in = h.guard ? LinePiecesInside(lines, inside, *grid) : Stretches();
            const Stretches out = skin.empty() ? Stretches() : LinePiecesInside(lines, skin, *grid);
            FitSparse(sparse, lines, h.guard ? &in : nullptr, skin.empty() ? nullptr : &out, result);
        }
        HatchLines skinLines;
        if (!skin.empty() &&
            plane.MakeHatchLines(h.layerNumber, h.skinSpacing, h.rotation, h.rotationPerLayer, skinLines)) {
            for (const LinePiece& piece : LinePiecesInside(skinLines, skin, *grid))
                PieceEnds(skinLines, piece, result);
        }
    } catch (const std::exception& e) {
        // A guard only: the grid keeps far inside the library's range.
        DiagPrintf("Infill of layer %d could not be fitted inside the shells: %s\n", h.layerNumber, e.what());
        result.resize(before);
        result.insert(result.end(), sparse.begin(), sparse.end());
    }
}

#include <algorithm>
#include <memory>

#include "slicer/ClipperPaths.h"
#include "slicer/CuttingPlane.h"
#include "slicer/ShellLayers.h"

namespace {

// Round joins trace each shell at exactly its depth from the material's
// edge: around a hole's corner or into a notch the nozzle's round bead then
// touches the wall all the way round, where a mitred corner would stand off
// by up to d (1 / cos(theta / 2) - 1) and leave a gap. Convex corners of the
// material stay sharp either way (there the offset edges simply meet).
// The arcs are chords that stray from the true circle by this much: a tenth
// of what the outlines themselves may stray, about 26 points to a full circle
// at the depth of a 0.7 mm wide shell. (The library ends an arc with a step
// up to one and a half as wide as the others, so its last chord may stray by
// up to 2.25 times as much: below 0.006 mm.)
constexpr double kArcTolerance = 0.0025;

// The clipping library's ring (counter-clockwise for an outline, clockwise
// for a hole) in this slicer's sense: outlines clockwise seen from above,
// holes counter-clockwise.
std::unique_ptr<PolyLib::Polygon2f> RingOf(const ClipperLib::Path& path, bool hole, const ClipperGrid& grid)
{
    auto ring = std::make_unique<PolyLib::Polygon2f>();
    ring->hole = hole;
    ring->shrunk = true;
    ring->vertices.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path)
        ring->vertices.push_back(grid.FromGrid(p));
    if (ClipperLib::Orientation(path) != hole)
        std::reverse(ring->vertices.begin(), ring->vertices.end());
    return ring;
}

// An outline of the offset with its holes, and the islands inside those
// holes, nested as the outline trees of the first layer are: holes and the
// islands within them are children of the outline around them.
void AddOutline(const ClipperLib::PolyNode& outline, const ClipperGrid& grid, PolyLib::PolygonList& list)
{
    auto tree = RingOf(outline.Contour, false, grid);
    for (const ClipperLib::PolyNode* hole : outline.Childs) {
        tree->holes.push_back(RingOf(hole->Contour, true, grid));
        for (const ClipperLib::PolyNode* island : hole->Childs)
            AddOutline(*island, grid, tree->islands);
    }
    list.push_back(std::move(tree));
}

}  // namespace

void CuttingPlane::ShrinkNice(float extrudedMaterialWidth, int shellCount)
{
    shells.push_back(OutlineLayer(*this));

    // The material is what lies inside an odd number of rings: a hole is a
    // hole by where it lies, whatever way the cut happened to orient it. The
    // union resolves overlaps and orients every ring as the offset needs.
    const ClipperGrid grid = ClipperGrid::Around(vertices);
    ClipperLib::Paths material;
    {
        ClipperLib::Clipper merge;
        merge.AddPaths(grid.Rings(polygons, vertices), ClipperLib::ptSubject, true);
        merge.Execute(ClipperLib::ctUnion, material, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    }
    ClipperLib::ClipperOffset offset(2.0, kArcTolerance * ClipperGrid::kUnitsPerMm);
    offset.AddPaths(material, ClipperLib::jtRound, ClipperLib::etClosedPolygon);

    // Every ring is offset from the material itself rather than from the ring
    // before it, so the depths add no rounding of their own. The offset is a
    // union, so walls thinner than a ring needs simply leave no ring there.
    ClipperLib::PolyTree rings;
    for (int s = 0; s <= std::max(shellCount, 0) && (s == 0 || !shells.back().polygons.empty()); ++s) {
        const double depth = extrudedMaterialWidth * (0.5 + s);
        offset.Execute(rings, -depth * ClipperGrid::kUnitsPerMm);
        PolyLib::PolygonLayer layer;
        layer.Z = Z;
        for (const ClipperLib::PolyNode* outline : rings.Childs)
            AddOutline(*outline, grid, layer.polygons);
        shells.push_back(std::move(layer));
    }

    AppendBoundary(shells.back(), offsetPolygons, offsetVertices);
    clipInfill = true;
}

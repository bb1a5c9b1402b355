#include <algorithm>
#include <exception>
#include <memory>

#include "common/Diagnostics.h"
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

// Appends the shell layers at half a width, one and a half and so on, each
// offset from the material itself rather than from the ring before it, so
// the depths add no rounding of their own. The offset is a union, so walls
// thinner than a ring needs simply leave no ring there.
void ShellsByOffset(CuttingPlane& plane, float width, int shellCount)
{
    // The material is what lies inside an odd number of rings: a hole is a
    // hole by where it lies, whatever way the cut happened to orient it. The
    // union resolves overlaps and orients every ring as the offset needs.
    const ClipperGrid grid = ClipperGrid::Around(plane.vertices);
    const ClipperLib::Paths material = MaterialRegion(grid, plane.polygons, plane.vertices);
    ClipperLib::ClipperOffset offset(2.0, kArcTolerance * ClipperGrid::kUnitsPerMm);
    offset.AddPaths(material, ClipperLib::jtRound, ClipperLib::etClosedPolygon);

    ClipperLib::PolyTree rings;
    for (int s = 0; s <= std::max(shellCount, 0) && (s == 0 || !plane.shells.back().polygons.empty()); ++s) {
        const double depth = width * (0.5 + s);
        offset.Execute(rings, -depth * ClipperGrid::kUnitsPerMm);
        PolyLib::PolygonLayer layer;
        layer.Z = plane.Z;
        for (const ClipperLib::PolyNode* outline : rings.Childs)
            AddOutline(*outline, grid, layer.polygons);
        plane.shells.push_back(std::move(layer));
    }
}

}  // namespace

void CuttingPlane::ShrinkNice(float extrudedMaterialWidth, int shellCount)
{
    shells.push_back(OutlineLayer(*this));
    clipInfill = true;
    // Wider than any nozzle by far, and still well inside the library's range.
    const float kWidestShell = 1000;
    if (!(extrudedMaterialWidth > 0 && extrudedMaterialWidth < kWidestShell)) {
        DiagPrintf("Extrusion width %g is not a width to offset by: no shells for the layer at z=%g\n",
                   extrudedMaterialWidth, Z);
        shells.emplace_back();
        shells.back().Z = Z;
        return;
    }

    try {
        ShellsByOffset(*this, extrudedMaterialWidth, shellCount);
    } catch (const std::exception& e) {
        // The library refuses coordinates beyond its range; the grid keeps
        // far inside it, so this is a guard, not a path.
        DiagPrintf("Shells of the layer at z=%g could not be offset: %s\n", Z, e.what());
        if (shells.size() < 2) {
            shells.emplace_back();
            shells.back().Z = Z;
        }
    }
    AppendBoundary(shells.back(), offsetPolygons, offsetVertices);
}

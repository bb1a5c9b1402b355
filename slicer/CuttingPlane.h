#pragma once
#include <vector>

#include "common/ShrinkAlgorithm.h"
#include "geometry/Vector2f.h"
#include "slicer/PointLookup.h"
#include "slicer/PolyLib.h"

struct HatchLines;

// A directed cut line between two vertices of a layer. The outside of the
// model lies to its left, so outlines run clockwise seen from above and holes
// counter-clockwise.
struct Segment {
    Segment() = default;
    Segment(int s, int e) : start(s), end(e) {}
    bool operator==(const Segment& o) const { return start == o.start && end == o.end; }

    int start = -1;
    int end = -1;
};

// A closed polygon of a layer: indices into the plane's vertices (for
// polygons) or offsetVertices (for offsetPolygons), in drawing order.
struct Poly {
    std::vector<int> points;
    bool hole = false;   // bounds a hole: turns counter-clockwise at its rightmost point
    Vector2f center;     // mean of the points
};

// One layer of one model: the loose cut segments, the closed outlines linked
// from them, and later the shells and the infill boundary. Copying a plane
// copies everything it holds, the point lookup and the shell trees included.
class CuttingPlane {
public:
    Vector2f Min;  // x and y of the transformed model Min (not a box of the cut)
    Vector2f Max;  // x and y of the transformed model Max
    PointLookup pointLookup;  // vertex index of every known cut point
    std::vector<PolyLib::PolygonLayer> shells;  // shell layers, outermost first
    std::vector<Segment> lines;      // the cut segments
    std::vector<Poly> polygons;      // closed outlines over vertices
    std::vector<Vector2f> vertices;  // cut points, each stored once
    float Z = 0;                     // height of the layer
    std::vector<Poly> offsetPolygons;      // boundary inside which infill is hatched
    std::vector<Vector2f> offsetVertices;  // points of offsetPolygons
    bool clipInfill = false;  // hatch lines are clipped against offsetPolygons as a region (ShrinkNice)

    // Empties lines, vertices, polygons, the offset boundary and the lookup;
    // shells, Min, Max and Z stay.
    void Clear();
    // Empties the offset boundary only (and forgets how it is to be hatched).
    void ClearShrink();
    // Index of a known point within 0.001 mm, or the index of p newly appended.
    int AddVertex(const Vector2f& p);

    // ---- Polygon assembly (slicer/CuttingPlaneOutlines.cpp) -----------------
    // Links the segments into closed polygons, after removing duplicated
    // segments and bridging gaps up to 1 mm; then drops nearly collinear points
    // with the given tolerance. z is only used in messages. False when the
    // segments cannot be closed (polygons then hold what was linked so far).
    bool LinkSegments(float z, float Optimization);
    // Removes segments that occur twice (either direction) at vertices used by
    // more than two segments.
    void CleanupSharedSegments();
    // Adds a joining segment between each pair of open ends; false when their
    // number is odd or an end has no partner within 1 mm.
    bool CleanupConnectSegments();
    // Removes points whose two edges turn by less than the tolerance
    // (|d1 - d2|^2 of the unit edge directions) where the shortcut stays within
    // 0.025 mm of every point it replaces; never leaves fewer than three.
    void Optimize(float tolerance);
    // Sets poly's center and its hole flag (by the turn at its rightmost point).
    void CalcHoleAndCenter(Poly& poly) const;

    // ---- Shells and infill (slicer/Shrink*, slicer/Infill*) ------------------
    // One ring per polygon in offsetPolygons, shellCount x distance inside the
    // outline (on it for a count of 0).
    void ShrinkFast(float distance, int shellCount);
    // shells: the outline tree, then layers at width/2 and every width further
    // in, shellCount of them; the innermost becomes offsetPolygons.
    void ShrinkMerrow(float extrudedMaterialWidth, int shellCount);
    // The same layers as ShrinkMerrow, as exact offsets of the material (the
    // polygon-clipping library): rings never cross and thin walls leave none.
    // The infill is then clipped against the innermost layer.
    void ShrinkNice(float extrudedMaterialWidth, int shellCount);
    // Every tree of layer offset by x, as a new layer at this plane's Z.
    PolyLib::PolygonLayer ShrinkLayer(const PolyLib::PolygonLayer& layer, float x) const;
    // Runs the chosen shrinking: ShrinkFast (with half the width), ShrinkNice
    // or ShrinkMerrow.
    void ShrinkByQuality(ShrinkAlgorithm algorithm, float extrudedMaterialWidth, int shellCount);
    // Appends the infill hatching inside offsetPolygons to result, as point
    // pairs: lines spacing apart at rotation + layer x rotationPerLayer degrees
    // over the square that covers Min..Max. A spacing of 0 or less gives none.
    // hatchHits, when given, receives every hit of every line before close
    // hits are dropped and the rest paired, for the layer preview's debug view.
    void CalcInFill(std::vector<Vector2f>& result, int layerNumber, float spacing, float rotation,
                    float rotationPerLayer, std::vector<Vector2f>* hatchHits = nullptr) const;
    // The hatch lines CalcInFill lays over the plane; false (and no lines)
    // for a spacing of 0 or less, a plane without a finite extent, or lines
    // too many or too far out for the float spacing to step, which the last
    // two say in a diagnostic naming `kind` ("Infill") unless it is null.
    bool MakeHatchLines(int layerNumber, float spacing, float rotation, float rotationPerLayer,
                        HatchLines& lines, const char* kind = nullptr) const;

private:
    // Writes the whole topology of the plane when linking stops at vertex v.
    void DumpDeadEnd(float z, int v) const;
};

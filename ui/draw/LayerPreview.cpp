/*
 * Slices a model at one height or at each layer height and turns the cuts into batches of lines
 * and points plus number labels. BuildLayerPreview asks PreviewHeights where to cut, then cuts,
 * links and shrinks a plane for each height in parallel. Fast shrinking goes on to AddRings,
 * Merrow shrinking to AddCuttingPlane, and AddInfill follows for both when infill is shown. Each
 * layer fills a DrawList of its own, and Join merges these in layer order once the parallel part
 * is done. PreviewKeyOf condenses the inputs into a key, so a caller can tell whether a preview it
 * holds is still right.
 */
#include "ui/draw/LayerPreview.h"

#include <algorithm>
#include <cmath>

#include "common/ParallelFor.h"
#include "process/AltInfillLayers.h"
#include "slicer/TriangleHeightIndex.h"

namespace {

const RGBA kWhite{1, 1, 1, 1}, kYellow{1, 1, 0, 1}, kRed{1, 0, 0, 1}, kOrange{1, 0.5f, 0, 1};
const RGBA kDebugGreen{0, 0.2f, 0, 1};
// As many layers as a conversion takes (see ConvertToGCode).
constexpr size_t kMaxPreviewLayers = 1000001;

Vector3f At(const Vector2f& p, float z) { return {p.x, p.y, z}; }

// Exact comparison is enough: batches meant to merge take their colour from the same constant.
bool SameLook(const RGBA& a, const RGBA& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

DrawBatch LineBatch(float width, const RGBA& colour)
{
    DrawBatch b;
    b.primitive = DrawBatch::Lines;
    b.size = width;
    b.color = colour;
    return b;
}

DrawBatch PointBatch(float size, const RGBA& colour)
{
    DrawBatch b;
    b.primitive = DrawBatch::Points;
    b.size = size;
    b.color = colour;
    return b;
}

void AddLabel(DrawList& list, const Vector3f& at, int number, const RGBA& colour)
{
    TextLabel label;
    label.at = at;
    label.text = std::to_string(number);
    label.color = colour;
    list.labels.push_back(std::move(label));
}

// The plane's offset boundary (the rings of fast shrinking) as white loops.
void AddRings(DrawList& list, const CuttingPlane& plane)
{
    DrawBatch rings = LineBatch(1, kWhite);
    std::vector<Vector3f> loop;
    for (const Poly& ring : plane.offsetPolygons) {
        loop.clear();
        // These indices refer to offsetVertices, not to the vertices of the cut itself.
        for (int i : ring.points)
            loop.push_back(At(plane.offsetVertices[i], plane.Z));
        AddLoop(rings, loop);
    }
    if (!rings.Empty())
        list.Add(std::move(rings));
}

void AddInfill(DrawList& list, const CuttingPlane& plane, const DrawSettings& s, int layer,
               const std::vector<int>& altLayers)
{
    // ShellOnly wins over DisplayinFill: no hatch is computed, so the debug hits are missing as
    // well.
    if (s.ShellOnly)
        return;
    const bool alt = std::find(altLayers.begin(), altLayers.end(), layer) != altLayers.end();
    std::vector<Vector2f> points, hits;
    plane.CalcInFill(points, layer, alt ? s.AltInfillDistance : s.InfillDistance, s.InfillRotation,
                     s.InfillRotationPrLayer, s.DisplayDebuginFill ? &hits : nullptr);
    DrawBatch lines = LineBatch(1, kYellow);
    // The points come in pairs, each pair one hatch line; an unpaired last point is skipped.
    for (size_t k = 0; k + 1 < points.size(); k += 2) {
        lines.Add(At(points[k], plane.Z));
        lines.Add(At(points[k + 1], plane.Z));
    }
    if (!lines.Empty())
        list.Add(std::move(lines));
    // The debug view: where every hatch line met the boundary, before close
    // hits were merged and the rest paired.
    DrawBatch debug = PointBatch(4, kDebugGreen);
    // Without DisplayDebuginFill no hits were collected, so this batch stays empty and is not
    // added.
    for (const Vector2f& p : hits)
        debug.Add(At(p, plane.Z));
    if (!debug.Empty())
        list.Add(std::move(debug));
}

// Appends the layer's batches, merging each into the last batch of the list
// when both draw alike, so the whole preview takes a few calls.
void Join(DrawList& list, DrawList&& layer)
{
    for (DrawBatch& b : layer.batches) {
        if (!list.batches.empty()) {
            DrawBatch& last = list.batches.back();
            // Only the last batch is tried, which keeps the drawing order. Batches with colours
            // per corner never mix with single-coloured ones, as colors must stay in step with
            // positions. The other DrawBatch fields are not compared because the batches built
            // here leave them at their defaults; one that sets them needs a wider test. Without
            // infill, the white rings of 200 layers become one batch; with it, white and yellow
            // batches alternate and stay apart.
            if (last.primitive == b.primitive && last.size == b.size && last.colors.empty() == b.colors.empty() &&
                (!b.colors.empty() || SameLook(last.color, b.color))) {
                last.positions.insert(last.positions.end(), b.positions.begin(), b.positions.end());
                last.colors.insert(last.colors.end(), b.colors.begin(), b.colors.end());
                continue;
            }
        }
        list.batches.push_back(std::move(b));
    }
    for (TextLabel& l : layer.labels)
        list.labels.push_back(std::move(l));
}

}  // namespace

void AddPolygonList(DrawList& list, const PolyLib::PolygonList& polygons, float z, const RGBA& colour)
{
    DrawBatch lines = LineBatch(3, colour);
    std::vector<Vector3f> points;
    std::vector<RGBA> colours;
    for (const auto& polygon : polygons) {
        points.clear();
        colours.clear();
        for (size_t k = 0; k < polygon->vertices.size(); ++k) {
            points.push_back(At(polygon->vertices[k], z));
            // The black and white corners show where a loop starts and which way it runs.
            colours.push_back(k == 0 ? RGBA{0, 0, 0, 1} : k == 1 ? kWhite : colour);
        }
        AddLoop(lines, points, colours);
    }
    if (!lines.Empty())
        list.Add(std::move(lines));
}

// Draws what lies inside the polygon, not the polygon itself, which the caller has drawn. Starting
// with c = 1, holes are (1, 1, 0) and islands (0, 0.5, 0); one level further in they are (0.5,
// 0.5, 0) and (0, 0.25, 0). The recursion follows islands only and ends at a polygon that has
// none.
void AddPolygonTree(DrawList& list, const PolyLib::Polygon2f& polygon, float z, float c)
{
    AddPolygonList(list, polygon.holes, z, {c, c, 0, 1});
    AddPolygonList(list, polygon.islands, z, {0, c / 2, 0, 1});
    for (const auto& island : polygon.islands)
        AddPolygonTree(list, *island, z, c / 2);
}

void AddCuttingPlane(DrawList& list, const CuttingPlane& plane, const PlaneLabels& labels)
{
    const float z = plane.Z;
    DrawBatch outlines = LineBatch(1, kRed);
    std::vector<Vector3f> loop;
    for (size_t i = 0; i < plane.polygons.size(); ++i) {
        const Poly& polygon = plane.polygons[i];
        loop.clear();
        for (int p : polygon.points)
            loop.push_back(At(plane.vertices[p], z));
        AddLoop(outlines, loop);
        if (labels.polygonNumbers)
            AddLabel(list, At(polygon.center, z), int(i), kRed);
    }
    if (!outlines.Empty())
        list.Add(std::move(outlines));

    // The shells between the outline and the innermost one.
    for (size_t k = 1; k + 1 < plane.shells.size(); ++k) {
        // Four shells draw indices 1 and 2; two or fewer draw none. Writing the bound as k + 1
        // keeps the unsigned size from wrapping round when there are no shells.
        AddPolygonList(list, plane.shells[k].polygons, z, {0, 1, 0, 1});
        for (const auto& top : plane.shells[k].polygons)
            AddPolygonTree(list, *top, z, 1);
    }

    // All vertices of the cut get a small red point, but only those used by a polygon get a yellow
    // one below, so a vertex that linking left out shows as red alone.
    DrawBatch vertices = PointBatch(1, kRed);
    for (const Vector2f& v : plane.vertices)
        vertices.Add(At(v, z));
    if (!vertices.Empty())
        list.Add(std::move(vertices));
    DrawBatch corners = PointBatch(3, kYellow);
    for (const Poly& polygon : plane.polygons)
        for (int p : polygon.points)
            corners.Add(At(plane.vertices[p], z));
    if (!corners.Empty())
        list.Add(std::move(corners));

    // Numbers take the colour last set, as the points and lines above left it.
    RGBA colour = kYellow;
    if (labels.vertexNumbers)
        for (size_t j = 0; j < plane.vertices.size(); ++j)
            AddLabel(list, At(plane.vertices[j], z), int(j), colour);
    if (labels.lineNumbers) {
        // Orange stays set for the corner and edge numbers below, which are yellow only while line
        // numbers are off.
        colour = kOrange;
        for (size_t j = 0; j < plane.lines.size(); ++j) {
            const Segment& s = plane.lines[j];
            AddLabel(list, At((plane.vertices[s.start] + plane.vertices[s.end]) * 0.5f, z), int(j), colour);
        }
    }
    for (const Poly& polygon : plane.polygons) {
        const size_t n = polygon.points.size();
        for (size_t k = 0; k < n; ++k) {
            const Vector2f& a = plane.vertices[polygon.points[k]];
            // The modulo closes the polygon: with four corners, edge 3 runs from corner 3 back to
            // corner 0.
            const Vector2f& b = plane.vertices[polygon.points[(k + 1) % n]];
            if (labels.polygonCornerNumbers)
                AddLabel(list, At(a, z), int(k), colour);
            if (labels.polygonEdgeNumbers)
                AddLabel(list, At((a + b) * 0.5f, z), int(k), colour);
        }
    }
}

int PreviewLayerCount(const StlModel& model, const DrawSettings& s)
{
    // A thickness of 0 or less (only a settings file can hold one) makes no
    // layers to count; the single-layer preview still shows its cut.
    if (!(s.LayerThickness > 0))
        return 0;
    // A thickness of 0.4 and a top at 10 give (0.2 + 10) / 0.4 = 25.5, so 26 layers.
    const double count = std::ceil((double(s.LayerThickness) * 0.5 + model.Max.z) / s.LayerThickness);
    // The cap comes before the conversion, since turning a double beyond int's range into an int
    // is undefined.
    return count < 1e9 ? int(count) : 1000000000;
}

// Heights come back in rising order and strictly below the model's top. A model from 0 to 1.1 with
// layers of 0.4 is cut at 0.2, 0.6 and 1.0. The result may be empty, for instance for a flat
// model.
std::vector<float> PreviewHeights(const StlModel& model, const DrawSettings& s)
{
    std::vector<float> heights;
    if (s.DisplayAllLayers) {
        // The conversion's own heights: the middle of each layer.
        if (!(s.LayerThickness > 0))
            return heights;
        // Bounded by a count as well: a layer thickness far below the model's
        // height would otherwise fill memory before the float stops moving.
        for (float z = s.LayerThickness * 0.5f + model.Min.z; z < model.Max.z && heights.size() < kMaxPreviewLayers;
             z += s.LayerThickness) {
            heights.push_back(z);
            // Stops once adding the thickness no longer changes z: near 100000 neighbouring floats
            // are about 0.008 apart, so a step of 0.001 is rounded away.
            if (!(z + s.LayerThickness > z))
                break;
        }
    } else {
        // CuttingPlaneValue is a fraction of the model's height: 0.5 on a model from 2 to 12 cuts
        // at 7. A value of 1 lands on the top at 12, which gives no height and so an empty
        // preview.
        const float z = model.Min.z + s.CuttingPlaneValue * (model.Max.z - model.Min.z);
        if (z < model.Max.z)
            heights.push_back(z);
    }
    return heights;
}

DrawList BuildLayerPreview(const StlModel& model, const DrawSettings& s)
{
    DrawList list;
    if (s.ShrinkQuality != ShrinkAlgorithm::Fast && s.ShrinkQuality != ShrinkAlgorithm::Merrow)
        return list;
    const std::vector<float> heights = PreviewHeights(model, s);
    if (heights.empty())
        return list;
    const std::vector<int> altLayers = ParseAltInfillLayers(s.AltInfillLayers, PreviewLayerCount(model, s));
    const PlaneLabels labels{s.DrawVertexNumbers, s.DrawLineNumbers, s.DrawCPPolygonNumbers,
                             s.DrawCPLineNumbers, s.DrawCPVertexNumbers};
    // Layers are sliced side by side and joined in layer order, so the
    // picture is the same whatever the number of threads.
    const TriangleHeightIndex index(model, Matrix4f::IDENTITY);
    // Sized before the threads start, so each one writes only its own element and no lock is
    // needed. The index, the settings and altLayers are shared but only read.
    std::vector<DrawList> layers(heights.size());
    ParallelFor(heights.size(), HardwareThreads(), [&](size_t layer) {
        DrawList& out = layers[layer];
        CuttingPlane plane;
        // The order matters: cutting yields the loose segments, linking joins them into polygons,
        // and shrinking works from those.
        index.Cut(heights[layer], plane);
        // A failed link still shows the polygons it closed.
        plane.LinkSegments(heights[layer], s.Optimization);
        if (s.ShrinkQuality == ShrinkAlgorithm::Fast) {
            // Fast shrinking is given half the extrusion width and Merrow shrinking the full
            // width: 0.2 against 0.4 for a 0.4 wide line.
            plane.ShrinkFast(s.ExtrudedMaterialWidth * 0.5f, s.ShellCount);
            AddRings(out, plane);
        } else {
            plane.ShrinkMerrow(s.ExtrudedMaterialWidth, s.ShellCount);
            AddCuttingPlane(out, plane, labels);
        }
        if (s.DisplayinFill)
            AddInfill(out, plane, s, int(layer), altLayers);
    });
    for (DrawList& layer : layers)
        Join(list, std::move(layer));
    return list;
}

bool PreviewKey::operator==(const PreviewKey& o) const
{
    return model == o.model && read == o.read;
}

PreviewKey PreviewKeyOf(uint64_t modelHash, const DrawSettings& s)
{
    // Only the slicing and preview groups enter the key, so changing a move speed, say, does not
    // make it differ. If the preview starts to read a setting from another group, that group has
    // to join PreviewKey::Read, or an outdated picture would pass as current.
    return {modelHash, PreviewKey::Read(s)};
}

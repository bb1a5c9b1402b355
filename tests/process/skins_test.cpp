// Solid skins checked against the true surfaces of small generated solids:
// under every upward surface and over every downward one, the layers that
// must be solid leave no point of the surface farther from an extruded line
// than half the skin's line distance (and a rounding).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GeneratedSolids.h"
#include "../slicer/layer_material.h"
#include "common/Diagnostics.h"
#include "common/Progress.h"
#include "process/ProcessController.h"
#include "process/SkinLayers.h"
#include "slicer/CuttingPlane.h"
#include "slicer/TriangleHeightIndex.h"

namespace {

struct Segment2 {
    Vector2f a, b;
};


// The extruded segments of one layer, kept by the 1 mm cells they pass near.
class LayerLines {
public:
    void Add(const Vector2f& a, const Vector2f& b)
    {
        segments.push_back({a, b});
        const int x0 = Cell(std::min(a.x, b.x) - 1), x1 = Cell(std::max(a.x, b.x) + 1);
        const int y0 = Cell(std::min(a.y, b.y) - 1), y1 = Cell(std::max(a.y, b.y) + 1);
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                cells[{x, y}].push_back(segments.size() - 1);
    }
    // Distance to the nearest extruded segment, or 1 when none is within a millimetre.
    double Nearest(const Vector2f& p) const
    {
        auto it = cells.find({Cell(p.x), Cell(p.y)});
        double best = 1;
        if (it != cells.end())
            for (size_t i : it->second)
                best = std::min(best, SegmentDistance(p, segments[i].a, segments[i].b));
        return best;
    }
    const std::vector<Segment2>& All() const { return segments; }

private:
    static int Cell(float v) { return int(std::floor(v)); }
    std::vector<Segment2> segments;
    std::map<std::pair<int, int>, std::vector<size_t>> cells;
};

// The program's extruded segments layer by layer, keyed by print height:
// a move that raises E prints from where the tool stood.
std::map<float, LayerLines> ExtrudedLayers(const ProcessController& p)
{
    std::map<float, LayerLines> layers;
    LayerLines* current = nullptr;
    Vector2f at(0, 0);
    float lastE = 0;
    for (const Command& c : p.gcode.commands) {
        if (c.kind == CommandKind::LayerChange)
            current = &layers[c.where.z];
        if (c.kind == CommandKind::LinearMove && current && c.e > lastE)
            current->Add(at, Vector2f(c.where.x, c.where.y));
        if (c.kind == CommandKind::LinearMove || c.kind == CommandKind::LayerChange ||
            c.kind == CommandKind::FeedRateOnly)
            at = Vector2f(c.where.x, c.where.y);
        if (c.e >= 0)
            lastE = c.e;
    }
    return layers;
}

void Place(ProcessController& p, const StlModel& model)
{
    RFO_File file;
    file.location = "solid.stl";
    file.stl = model;
    RFO_Object object;
    object.files.push_back(std::move(file));
    p.rfo.objects.push_back(std::move(object));
    p.CalcBoundingBoxAndCenter();
}

struct SurfacePoint {
    Vector2f xy;
    float z;
    bool up;
};

// Points every 0.2 mm over the facets that face up or down (the walls are
// not surfaces a skin closes).
std::vector<SurfacePoint> SurfacePoints(const StlModel& model)
{
    std::vector<SurfacePoint> points;
    const float step = 0.2f;
    for (const Triangle& t : model.triangles) {
        if (std::fabs(t.N.z) < 0.05f)
            continue;
        const Vector2f a(t.V1.x, t.V1.y), b(t.V2.x, t.V2.y), c(t.V3.x, t.V3.y);
        const double area = double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x);
        if (std::fabs(area) < 1e-9)
            continue;
        const float x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
        const float y0 = std::min({a.y, b.y, c.y}), y1 = std::max({a.y, b.y, c.y});
        for (float x = std::ceil(x0 / step) * step; x <= x1; x += step)
            for (float y = std::ceil(y0 / step) * step; y <= y1; y += step) {
                // Barycentric weights of (x, y); all >= 0 inside.
                const double w1 = (double(b.x - x) * (c.y - y) - double(b.y - y) * (c.x - x)) / area;
                const double w2 = (double(c.x - x) * (a.y - y) - double(c.y - y) * (a.x - x)) / area;
                const double w3 = 1 - w1 - w2;
                if (w1 < 0 || w2 < 0 || w3 < 0)
                    continue;
                const float z = float(w1 * t.V1.z + w2 * t.V2.z + w3 * t.V3.z);
                points.push_back({Vector2f(x, y), z, t.N.z > 0});
            }
    }
    return points;
}


struct SolidCase {
    const char* name;
    StlModel (*make)();
};

StlModel MakeSteppedBlock() { return solids::SteppedBlock(); }
StlModel MakeLiddedBox() { return solids::LiddedBox(); }
StlModel MakeHolePlate() { return solids::HolePlate(); }
StlModel MakeDomedCylinder() { return solids::DomedCylinder(); }

const SolidCase kSolids[] = {
    {"stepped block", MakeSteppedBlock},
    {"box with a lid over a hollow", MakeLiddedBox},
    {"plate with holes of 3, 6 and 12 mm", MakeHolePlate},
    {"cylinder with a domed top", MakeDomedCylinder},
};
const char* const kAlgorithms[] = {"fast", "Nice", "Merrow"};

// Every surface point of `whole` (every file's mesh as placed, together)
// against the 3 layers under (over) it in p's converted program. Points
// closer than 0.1 mm to the layer's own outline are left out: a bead's round
// end cannot fill a sharp outer corner, whose point lies W/2 x sqrt(2) from
// the shell's corner whatever a slicer does.
struct Coverage {
    size_t checked = 0, far = 0;
    std::string first;
};

Coverage CheckCoverage(const StlModel& whole, const ProcessController& p)
{
    Coverage result;
    const std::vector<SurfacePoint> surface = SurfacePoints(whole);
    TriangleHeightIndex index(whole, Matrix4f::IDENTITY);
    const std::map<float, LayerLines> layers = ExtrudedLayers(p);
    const Vector2f margin(p.PrintMargin.x, p.PrintMargin.y);
    const double reach = p.SolidInfillDistance / 2 + 0.05;
    std::map<float, CuttingPlane> outlines;  // by print height, cut as the model stands
    for (const SurfacePoint& s : surface) {
        // The three layers under an upward surface, over a downward one.
        std::vector<float> heights;
        if (s.up) {
            for (auto it = layers.lower_bound(s.z); it != layers.begin() && heights.size() < 3;)
                heights.push_back((--it)->first);
        } else {
            for (auto it = layers.upper_bound(s.z); it != layers.end() && heights.size() < 3; ++it)
                heights.push_back(it->first);
        }
        for (float z : heights) {
            auto cut = outlines.find(z);
            if (cut == outlines.end()) {
                cut = outlines.emplace(z, CuttingPlane()).first;
                index.Cut(z, cut->second);
                cut->second.LinkSegments(z, p.Optimization);
            }
            if (DistanceToOutlines(cut->second, s.xy) < 0.1)
                continue;
            ++result.checked;
            const double d = layers.at(z).Nearest(s.xy + margin);
            if (d > reach && result.far++ < 5)
                result.first += " (" + std::to_string(s.xy.x) + ", " + std::to_string(s.xy.y) + ", z " +
                                std::to_string(s.z) + (s.up ? " up" : " down") + ") at layer " + std::to_string(z) +
                                ": " + std::to_string(d) + " mm;";
        }
    }
    return result;
}

// With 3 solid layers each way, every shell algorithm.
TEST(Skins, EverySurfaceLiesOverExtrudedLinesOnTheThreeLayersUnderAndOverIt)
{
    DiagCapture quiet;
    for (const SolidCase& solid : kSolids) {
        const StlModel model = solid.make();
        for (int quality = 0; quality < 3; ++quality) {
            SCOPED_TRACE(std::string(solid.name) + ", " + kAlgorithms[quality] + " shells");
            ProcessController p;
            Place(p, model);
            p.ShrinkQuality = ShrinkAlgorithm(quality);
            p.SolidTopLayers = p.SolidBottomLayers = 3;
            std::string text;
            ASSERT_TRUE(p.ConvertToGCode("", "", text, ""));
            const Coverage c = CheckCoverage(model, p);
            EXPECT_GT(c.checked, 3000u);
            EXPECT_EQ(c.far, 0u) << "of " << c.checked << ":" << c.first;
        }
    }
}

// Two files of one project side by side, of different heights: each file's
// layers are covered by its own neighbours.
TEST(Skins, EachFileOfAProjectGetsItsOwnSkins)
{
    DiagCapture quiet;
    const StlModel dome = solids::DomedCylinder();
    StlModel block = solids::SteppedBlock();
    for (Triangle& t : block.triangles)
        for (Vector3f* v : {&t.V1, &t.V2, &t.V3})
            v->x += 25;
    block = solids::ModelOf(block.triangles);
    std::vector<Triangle> both = dome.triangles;
    both.insert(both.end(), block.triangles.begin(), block.triangles.end());
    for (int quality = 0; quality < 3; ++quality) {
        SCOPED_TRACE(kAlgorithms[quality]);
        ProcessController p;
        RFO_Object object;
        for (const StlModel* m : {&dome, static_cast<const StlModel*>(&block)}) {
            RFO_File file;
            file.stl = *m;
            object.files.push_back(std::move(file));
        }
        p.rfo.objects.push_back(std::move(object));
        p.CalcBoundingBoxAndCenter();
        p.ShrinkQuality = ShrinkAlgorithm(quality);
        p.SolidTopLayers = p.SolidBottomLayers = 3;
        std::string text;
        ASSERT_TRUE(p.ConvertToGCode("", "", text, ""));
        const Coverage c = CheckCoverage(solids::ModelOf(both), p);
        EXPECT_GT(c.checked, 6000u);
        EXPECT_EQ(c.far, 0u) << "of " << c.checked << ":" << c.first;
    }
}

const LayerLines& LayerAt(const std::map<float, LayerLines>& layers, float z)
{
    auto it = layers.lower_bound(z - 0.01f);
    EXPECT_TRUE(it != layers.end() && it->first < z + 0.01f) << "no layer at z " << z;
    static const LayerLines none;
    return it != layers.end() && it->first < z + 0.01f ? it->second : none;
}

// The infill lines of a layer: the slanted extruded segments (the block's
// shells run along x and y), as sorted end point pairs.
std::vector<std::pair<std::pair<float, float>, std::pair<float, float>>> Slanted(const LayerLines& layer)
{
    std::vector<std::pair<std::pair<float, float>, std::pair<float, float>>> out;
    for (const Segment2& s : layer.All())
        if (std::fabs(s.a.x - s.b.x) > 0.01f && std::fabs(s.a.y - s.b.y) > 0.01f) {
            auto a = std::make_pair(s.a.x, s.a.y), b = std::make_pair(s.b.x, s.b.y);
            out.push_back(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
        }
    std::sort(out.begin(), out.end());
    return out;
}

// The layer at z 3.8, under the step at z 4 over x 15..30: skin from x 15
// widened by half a skin line and 0.05 mm (x 14.6 and on, 24.6 on the bed), sparse infill
// left of it. No infill line crosses from one to the other, and a layer in
// AltInfillLayers takes its distance for the sparse part only.
TEST(Skins, SparseInfillStopsAtTheSkinAndTakesTheAlternateDistance)
{
    DiagCapture quiet;
    const StlModel model = solids::SteppedBlock();
    for (int quality = 0; quality < 3; ++quality) {
        SCOPED_TRACE(std::string(kAlgorithms[quality]) + " shells");
        std::map<float, LayerLines> layers[2];
        for (int alt = 0; alt < 2; ++alt) {
            ProcessController p;
            Place(p, model);
            p.ShrinkQuality = ShrinkAlgorithm(quality);
            p.SolidTopLayers = p.SolidBottomLayers = 3;
            p.AltInfillDistance = 1;
            p.AltInfillLayers = alt ? "9" : "";
            std::string text;
            ASSERT_TRUE(p.ConvertToGCode("", "", text, ""));
            layers[alt] = ExtrudedLayers(p);
        }
        const float edge = 24.6f;
        std::vector<std::pair<std::pair<float, float>, std::pair<float, float>>> skin[2];
        size_t sparse[2] = {0, 0};
        for (int alt = 0; alt < 2; ++alt) {
            for (const auto& s : Slanted(LayerAt(layers[alt], 3.8f))) {
                const float x0 = std::min(s.first.first, s.second.first);
                const float x1 = std::max(s.first.first, s.second.first);
                EXPECT_FALSE(x0 < edge - 0.01f && x1 > edge + 0.01f)
                    << "a line from x " << x0 << " to " << x1 << " crosses the skin's edge";
                if (x0 >= edge - 0.01f)
                    skin[alt].push_back(s);
                else
                    ++sparse[alt];
            }
        }
        EXPECT_GT(skin[0].size(), 25u) << "15 x 19.3 mm of skin at 0.7 mm";
        EXPECT_EQ(skin[0], skin[1]) << "the skin does not follow the alternate distance";
        EXPECT_GT(sparse[0], 3u);
        EXPECT_GT(sparse[1], sparse[0] * 3 / 2) << "1 mm apart instead of 2 on the listed layer";
        EXPECT_EQ(Slanted(LayerAt(layers[0], 3.4f)), Slanted(LayerAt(layers[1], 3.4f))) << "a layer not in the list";
    }
}

// The layers are cut ahead and their skins made side by side: the program
// is the same whatever the number of threads, and with a window's progress
// sink (whose events are handled while the layers are cut) as without.
TEST(Skins, SameProgramForAnyThreadCountAndWithAWindow)
{
    DiagCapture quiet;
    const StlModel model = solids::LiddedBox();
    for (int quality = 0; quality < 3; ++quality) {
        std::string first;
        for (unsigned threads : {1u, 3u, 8u, 0u}) {
            // With 0 (every core), a window's progress sink as well.
            struct WindowHost : ProcessHost {
                NullProgress window;
                ProgressSink* Progress() override { return &window; }
            } window;
            ProcessController p(threads == 0 ? &window : nullptr);
            Place(p, model);
            p.ShrinkQuality = ShrinkAlgorithm(quality);
            p.SolidTopLayers = 2;
            p.SolidBottomLayers = 4;
            p.conversionThreads = threads;
            std::string text;
            ASSERT_TRUE(p.ConvertToGCode("", "", text, ""));
            if (first.empty())
                first = text;
            EXPECT_EQ(text, first) << kAlgorithms[quality] << " shells on " << threads << " threads";
        }
    }
}

// A shrink quality that makes no shells makes no infill boundary: no skin either.
TEST(Skins, AQualityWithoutShellsFillsNothing)
{
    DiagCapture quiet;
    const StlModel model = solids::SteppedBlock();
    std::vector<std::unique_ptr<TriangleHeightIndex>> indexes;
    indexes.push_back(std::make_unique<TriangleHeightIndex>(model, Matrix4f::IDENTITY));
    const std::vector<float> heights = {0.2f, 0.6f, 1.0f, 1.4f};
    for (int quality : {0, 5}) {
        LayerSlicingSettings s;
        s.ShrinkQuality = ShrinkAlgorithm(quality);
        s.SolidTopLayers = s.SolidBottomLayers = 3;
        SkinLayers skins(indexes, heights, s, 2);
        PreparedLayer layer;
        PrepareLayer(*indexes[0], heights[0], heights[0], 0, s, layer, &skins, 0);
        if (quality == 0)
            EXPECT_GT(layer.infill.size(), 40u) << "the bottom layer is wholly skin";
        else
            EXPECT_TRUE(layer.infill.empty());
    }
}

}  // namespace

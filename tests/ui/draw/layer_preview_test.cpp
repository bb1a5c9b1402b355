/*
 * Checks the preview of the cuts through a model, mostly a 20 x 10 x 4 box. The settings choose
 * one cut or all layers, and the shrink algorithm decides what a cut turns into: white rings and
 * yellow infill for Fast, red outlines with points and shells for Merrow, nothing for Nice. The
 * tests find these parts in the finished list by colour and primitive, so the colours here must
 * match those the preview uses.
 */
#include <gtest/gtest.h>

#include <set>

#include "DrawingChecks.h"
#include "slicer/CalcCuttingPlane.h"
#include "ui/draw/LayerPreview.h"

namespace {

const RGBA kWhite{1, 1, 1, 1}, kYellow{1, 1, 0, 1}, kRed{1, 0, 0, 1};

// Every colour the preview uses, batch by batch.
std::vector<RGBA> ColoursOf(const DrawList& list)
{
    std::vector<RGBA> out;
    for (const DrawBatch& b : list.batches)
        for (size_t i = 0; i < b.VertexCount(); ++i)
            out.push_back(b.Color(i));
    return out;
}

// Heights are kept as exact floats, so a set of one element proves that all vertices lie in a
// single plane.
std::set<float> HeightsOf(const DrawList& list)
{
    std::set<float> z;
    for (const DrawBatch& b : list.batches)
        for (size_t i = 0; i < b.VertexCount(); ++i)
            z.insert(b.Position(i).z);
    return z;
}

// Finds the first batch drawn in one colour throughout; one with colours per vertex, such as a
// shell loop, is passed over even if it holds that colour. The pointer refers into list, so a
// result from a temporary may only be compared with nullptr.
const DrawBatch* Coloured(const DrawList& list, const RGBA& colour, DrawBatch::Primitive p = DrawBatch::Lines)
{
    for (const DrawBatch& b : list.batches)
        if (b.primitive == p && b.colors.empty() && SameColour(b.color, colour))
            return &b;
    return nullptr;
}

class LayerPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s.DisplayCuttingPlane = true;
        s.DisplayinFill = true;
    }
    StlModel box = BoxModel({0, 0, 0}, {20, 10, 4});
    DrawSettings s;
};

TEST_F(LayerPreviewTest, FastShrinkingShowsWhiteRingsAndYellowInfillButNoOutline)
{
    s.ShrinkQuality = ShrinkAlgorithm::Fast;
    const DrawList list = BuildLayerPreview(box, s);
    for (const RGBA& c : ColoursOf(list))
        EXPECT_TRUE(SameColour(c, kWhite) || SameColour(c, kYellow)) << c.r << " " << c.g << " " << c.b;
    const DrawBatch* rings = Coloured(list, kWhite);
    ASSERT_NE(rings, nullptr);
    EXPECT_EQ(rings->VertexCount(), 8u) << "one ring of four edges";
    // The ring lies half a material width inside the outline.
    for (size_t i = 0; i < rings->VertexCount(); ++i) {
        const Vector3f p = rings->Position(i);
        EXPECT_TRUE(std::fabs(p.x - 0.35f) < 1e-4f || std::fabs(p.x - 19.65f) < 1e-4f) << p.x;
        EXPECT_TRUE(std::fabs(p.y - 0.35f) < 1e-4f || std::fabs(p.y - 9.65f) < 1e-4f) << p.y;
    }
    const DrawBatch* infill = Coloured(list, kYellow);
    ASSERT_NE(infill, nullptr);
    EXPECT_GT(infill->VertexCount(), 4u);
    EXPECT_EQ(HeightsOf(list), std::set<float>{2.0f}) << "CuttingPlaneValue 0.5: one layer half-way up";

    s.DisplayDebuginFill = true;
    const DrawList debug = BuildLayerPreview(box, s);
    const DrawBatch* hits = Coloured(debug, {0, 0.2f, 0, 1}, DrawBatch::Points);
    ASSERT_NE(hits, nullptr) << "the debug view shows the hatch hits";
    EXPECT_GE(hits->VertexCount(), infill->VertexCount());
    s.DisplayDebuginFill = false;

    s.DisplayinFill = false;
    EXPECT_EQ(Coloured(BuildLayerPreview(box, s), kYellow), nullptr);
    // Infill goes back on first, so that ShellOnly alone accounts for its absence.
    s.DisplayinFill = true;
    s.ShellOnly = true;
    EXPECT_EQ(Coloured(BuildLayerPreview(box, s), kYellow), nullptr) << "shells only: no infill";
}

TEST_F(LayerPreviewTest, NoShrinkingShowsNothingAndTheTopShowsNothing)
{
    s.ShrinkQuality = ShrinkAlgorithm::Nice;
    EXPECT_TRUE(BuildLayerPreview(box, s).batches.empty());
    // Back to an algorithm that draws, or the empty result would say nothing about the top.
    // CuttingPlaneValue 1 puts the cut at z = 4.
    s.ShrinkQuality = ShrinkAlgorithm::Fast;
    s.CuttingPlaneValue = 1;
    EXPECT_TRUE(BuildLayerPreview(box, s).batches.empty()) << "the cut at the very top is not made";
}

TEST_F(LayerPreviewTest, AllLayersAreCutAtTheConversionsHeights)
{
    s.DisplayAllLayers = true;
    s.LayerThickness = 0.4f;
    // Cuts fall in mid-layer: 0.4 / 2 = 0.2, then 0.6 and so on to 3.8, ten in a height of 4.
    // PreviewLayerCount gives 11 for the same box, so it must not be taken for the length of this
    // list.
    const std::vector<float> heights = PreviewHeights(box, s);
    ASSERT_EQ(heights.size(), 10u);
    EXPECT_FLOAT_EQ(heights.front(), 0.2f) << "the middle of the first layer, not the bottom face";
    EXPECT_NEAR(heights.back(), 3.8f, 1e-5f);
    EXPECT_EQ(PreviewLayerCount(box, s), 11);
    EXPECT_EQ(HeightsOf(BuildLayerPreview(box, s)), std::set<float>(heights.begin(), heights.end()));

    // A thickness a settings file may hold but no layer can have: no layers,
    // while the single cut still shows.
    s.LayerThickness = 0;
    EXPECT_TRUE(PreviewHeights(box, s).empty());
    EXPECT_EQ(PreviewLayerCount(box, s), 0);
    s.DisplayAllLayers = false;
    EXPECT_EQ(HeightsOf(BuildLayerPreview(box, s)), std::set<float>{2.0f});
}

TEST_F(LayerPreviewTest, MerrowShowsOutlinesShellsAndPoints)
{
    s.ShrinkQuality = ShrinkAlgorithm::Merrow;
    s.ShellCount = 3;
    s.DrawCPPolygonNumbers = true;
    const DrawList list = BuildLayerPreview(box, s);
    const DrawBatch* outline = Coloured(list, kRed);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->VertexCount(), 8u);
    EXPECT_NE(Coloured(list, kRed, DrawBatch::Points), nullptr) << "the cut's vertices";
    const DrawBatch* corners = Coloured(list, kYellow, DrawBatch::Points);
    ASSERT_NE(corners, nullptr);
    EXPECT_EQ(corners->size, 3);
    // Shell layers between the outline and the innermost: thick loops whose
    // first corner is black and second white.
    bool shell = false;
    // Vertices 0, 2 and 4 start the first three edges of a loop, so black, white and green show
    // where a shell begins and which way it runs.
    for (const DrawBatch& b : list.batches)
        if (!b.colors.empty() && b.size == 3) {
            shell = true;
            EXPECT_TRUE(ColourIs(b.Color(0), {0, 0, 0, 1}));
            EXPECT_TRUE(ColourIs(b.Color(2), {1, 1, 1, 1}));
            EXPECT_TRUE(ColourIs(b.Color(4), {0, 1, 0, 1}));
        }
    EXPECT_TRUE(shell);
    ASSERT_EQ(list.labels.size(), 1u);
    EXPECT_EQ(list.labels[0].text, "0");
    EXPECT_TRUE(ColourIs(list.labels[0].color, kRed));
}

TEST_F(LayerPreviewTest, AFailedLinkStillShowsWhatTheCutHolds)
{
    // A closed box beside one that lacks its front wall: the gap is far
    // wider than linking bridges, so the layer fails to link. The preview
    // still draws the plane as it is: here every cut point, as red points.
    std::vector<Triangle> open = BoxFacets({30, 0, 0}, {40, 10, 4});
    open.erase(open.begin() + 4, open.begin() + 6);  // the wall at y = 0
    box.triangles.insert(box.triangles.end(), open.begin(), open.end());
    // Facets appended by hand do not move the bounds, so Max is set to take in the second box; its
    // z stays 4.
    box.Max = Vector3f(40, 10, 4);
    s.ShrinkQuality = ShrinkAlgorithm::Merrow;
    // The probe repeats the preview's cut, z = 0.5 * 4 = 2, so its vertex count is the number of
    // red points to expect.
    CuttingPlane probe;
    CalcCuttingPlane(box, 2, probe, Matrix4f::IDENTITY);
    ASSERT_FALSE(probe.LinkSegments(2, s.Optimization)) << "the fixture must fail to link";
    const DrawList list = BuildLayerPreview(box, s);
    const DrawBatch* points = Coloured(list, kRed, DrawBatch::Points);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->VertexCount(), probe.vertices.size());
    // The intact box gets no outline either: one open contour fails the whole layer.
    EXPECT_EQ(Coloured(list, kRed), nullptr) << "no outline was closed";
}

}  // namespace

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/Diagnostics.h"
#include "shrink_planes.h"

namespace {

// A plane whose boundary is given directly, covering 0..10 in x and y.
CuttingPlane BoundaryPlane(const std::vector<std::vector<Vector2f>>& rings)
{
    CuttingPlane plane;
    plane.Min = {0, 0};
    plane.Max = {10, 10};
    for (const auto& ring : rings) {
        Poly poly;
        for (const Vector2f& v : ring) {
            poly.points.push_back(static_cast<int>(plane.offsetVertices.size()));
            plane.offsetVertices.push_back(v);
        }
        plane.offsetPolygons.push_back(poly);
    }
    return plane;
}

const std::vector<Vector2f> kSquare = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};

// The height of hatch line k at angle 0 over the 0..10 plane, rounded the way
// the hatching rounds it: half the cover square is sqrt(2) * 10 / 2.
float LineY(int k, float spacing = 1)
{
    float s = std::sqrt(2.0f) * 10 * 0.5f;
    return 5.0f + (-s + static_cast<float>(k) * spacing);
}

// The points of the result that lie on the horizontal line at y.
std::vector<Vector2f> OnLine(const std::vector<Vector2f>& result, float y)
{
    std::vector<Vector2f> found;
    for (const Vector2f& p : result)
        if (std::fabs(p.y - y) < 1e-4f)
            found.push_back(p);
    return found;
}

TEST(InfillHatch, SquareAtZeroDegreesGivesEdgeToEdgeLinesOneMillimetreApart)
{
    CuttingPlane plane = BoundaryPlane({kSquare});
    std::vector<Vector2f> result;
    plane.CalcInFill(result, 0, 1, 0, 0);

    // Lines lie at -s, -s + 1, ... from the centre: inside the square are
    // k = 3 (y 0.93) to k = 12 (y 9.93).
    ASSERT_EQ(result.size(), 20u);
    for (int k = 3; k <= 12; ++k) {
        SCOPED_TRACE(k);
        const Vector2f& a = result[2 * (k - 3)];
        const Vector2f& b = result[2 * (k - 3) + 1];
        EXPECT_NEAR(a.y, LineY(k), 1e-5f);
        EXPECT_NEAR(b.y, LineY(k), 1e-5f);
        EXPECT_NEAR(a.x, 10, 1e-4f);  // the +x side first
        EXPECT_NEAR(b.x, 0, 1e-4f);
    }
}

TEST(InfillHatch, NinetyDegreesPerLayerTurnsTheLines)
{
    CuttingPlane plane = BoundaryPlane({kSquare});
    struct Expect {
        int layer;
        Vector2f direction;  // from the first point of a segment to the second
    };
    const Expect cases[] = {{0, {-1, 0}}, {1, {0, -1}}, {2, {1, 0}}, {3, {0, 1}}, {4, {-1, 0}}};
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.layer);
        std::vector<Vector2f> result;
        plane.CalcInFill(result, c.layer, 1, 0, 90);
        ASSERT_EQ(result.size(), 20u);
        for (size_t i = 0; i < result.size(); i += 2) {
            Vector2f d = result[i + 1] - result[i];
            EXPECT_NEAR(d.x, 10 * c.direction.x, 1e-3f);
            EXPECT_NEAR(d.y, 10 * c.direction.y, 1e-3f);
        }
    }
    // The per-layer turn adds to the base rotation: 45 + 1 x 45 is 90 again.
    std::vector<Vector2f> turned, straight;
    plane.CalcInFill(turned, 1, 1, 45, 45);
    plane.CalcInFill(straight, 1, 1, 0, 90);
    ASSERT_EQ(turned.size(), straight.size());
    for (size_t i = 0; i < turned.size(); ++i)
        EXPECT_NEAR((turned[i] - straight[i]).length(), 0, 1e-3f);
}

TEST(InfillHatch, SquareHoleSplitsTheLinesThroughIt)
{
    const std::vector<Vector2f> hole = {{4, 4}, {6, 4}, {6, 6}, {4, 6}};
    CuttingPlane plane = BoundaryPlane({kSquare, hole});
    std::vector<Vector2f> result;
    plane.CalcInFill(result, 0, 1, 0, 0);

    int split = 0;
    for (int k = 3; k <= 12; ++k) {
        std::vector<Vector2f> line = OnLine(result, LineY(k));
        SCOPED_TRACE(k);
        if (LineY(k) > 4 && LineY(k) < 6) {
            ++split;
            ASSERT_EQ(line.size(), 4u);  // two segments, sorted along the line
            EXPECT_NEAR(line[0].x, 10, 1e-4f);
            EXPECT_NEAR(line[1].x, 6, 1e-4f);
            EXPECT_NEAR(line[2].x, 4, 1e-4f);
            EXPECT_NEAR(line[3].x, 0, 1e-4f);
        } else {
            EXPECT_EQ(line.size(), 2u);
        }
    }
    EXPECT_EQ(split, 2);  // y 4.93 and 5.93
}

TEST(InfillHatch, LineThroughACornerInTheMiddleLosesBothHitsThere)
{
    // A diamond hole whose top corner lies exactly on hatch line 9.
    float y = LineY(9);
    const std::vector<Vector2f> diamond = {{5, y - 3}, {6.5f, y - 1.5f}, {5, y}, {3.5f, y - 1.5f}};
    CuttingPlane plane = BoundaryPlane({kSquare, diamond});
    std::vector<Vector2f> result;
    plane.CalcInFill(result, 0, 1, 0, 0);

    std::vector<Vector2f> touching = OnLine(result, y);
    ASSERT_EQ(touching.size(), 2u);  // one segment straight across
    EXPECT_NEAR(touching[0].x, 10, 1e-4f);
    EXPECT_NEAR(touching[1].x, 0, 1e-4f);
    EXPECT_EQ(OnLine(result, LineY(8)).size(), 4u);  // the line below crosses the hole
}

TEST(InfillHatch, HatchHitsAreEveryHitBeforeDuplicatesAndPairing)
{
    // The line through the hole's top corner hits both of its edges there;
    // the hits keep both, the infill neither.
    float y = LineY(9);
    const std::vector<Vector2f> diamond = {{5, y - 3}, {6.5f, y - 1.5f}, {5, y}, {3.5f, y - 1.5f}};
    CuttingPlane plane = BoundaryPlane({kSquare, diamond});
    std::vector<Vector2f> result, hits;
    plane.CalcInFill(result, 0, 1, 0, 0, &hits);

    std::vector<Vector2f> withoutHits;
    plane.CalcInFill(withoutHits, 0, 1, 0, 0);
    EXPECT_EQ(result, withoutHits) << "asking for the hits changes no infill";
    const std::vector<Vector2f> corner = OnLine(hits, y);
    ASSERT_EQ(corner.size(), 4u) << "both edges at the corner and the two outline edges";
    EXPECT_NEAR(corner[1].x, 5, 1e-4f);
    EXPECT_NEAR(corner[2].x, 5, 1e-4f);
    EXPECT_EQ(OnLine(hits, LineY(8)), OnLine(result, LineY(8))) << "a plain line's hits are its infill";
    // The hole's bottom corner lies on line 6 as well: two corners, two hits lost at each.
    EXPECT_EQ(hits.size(), result.size() + 4);
}

TEST(InfillHatch, UnpairedHitIsDropped)
{
    // A diamond boundary alone: the line through its top corner hits both
    // edges there, and the first of a duplicate pair is kept, leaving one
    // point that has no partner.
    float y = LineY(9);
    const std::vector<Vector2f> diamond = {{5, y - 3}, {3.5f, y - 1.5f}, {5, y}, {6.5f, y - 1.5f}};
    CuttingPlane plane = BoundaryPlane({diamond});
    std::vector<Vector2f> result;
    plane.CalcInFill(result, 0, 1, 0, 0);
    EXPECT_EQ(result.size() % 2, 0u);
    EXPECT_TRUE(OnLine(result, y).empty());
    EXPECT_EQ(OnLine(result, LineY(8)).size(), 2u);
}

TEST(InfillHatch, NothingToHatch)
{
    std::vector<Vector2f> result = {{1, 2}};  // the result is appended to
    CuttingPlane empty = BoundaryPlane({});
    empty.CalcInFill(result, 0, 1, 45, 90);
    EXPECT_EQ(result.size(), 1u);

    CuttingPlane flat = BoundaryPlane({kSquare});
    flat.Min = flat.Max = {3, 3};  // no cover square
    flat.CalcInFill(result, 0, 1, 45, 90);
    EXPECT_EQ(result.size(), 1u);

    CuttingPlane plane = BoundaryPlane({kSquare});
    plane.CalcInFill(result, 0, 1, 0, 0);
    EXPECT_EQ(result.size(), 21u);
    EXPECT_EQ(result[0], Vector2f(1, 2));
}

TEST(InfillHatch, SpacingOfZeroOrLessIsRefusedWithOneLine)
{
    CuttingPlane plane = BoundaryPlane({kSquare});
    const float spacings[] = {0, -2, std::numeric_limits<float>::quiet_NaN()};
    for (float spacing : spacings) {
        SCOPED_TRACE(spacing);
        std::vector<Vector2f> result;
        std::string text;
        {
            DiagCapture capture;
            plane.CalcInFill(result, 7, spacing, 45, 90);
            text = capture.Text();
        }
        EXPECT_TRUE(result.empty());
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.find('\n'), text.size() - 1) << text;  // exactly one line
        EXPECT_NE(text.find("layer 7"), std::string::npos) << text;
    }
}

}  // namespace

// Far out, the plane of a small model is one float unit wide, which is
// millions of hatch spacings, and a float step of the spacing no longer moves
// the hatch offset: the layer gets no infill and a diagnostic, at once.
TEST(InfillHatch, APlaneTooFarOutForItsSpacingGetsNoInfill)
{
    for (const float far : {1e17f, 1e30f}) {
        SCOPED_TRACE(far);
        const float next = std::nextafter(far, std::numeric_limits<float>::infinity());
        CuttingPlane plane = BoundaryPlane({{{far, far}, {far, next}, {next, next}, {next, far}}});
        plane.Min = {far, far};
        plane.Max = {next, next};
        std::vector<Vector2f> result;
        DiagCapture diagnostics;
        plane.CalcInFill(result, 7, 2, 45, 90);
        EXPECT_TRUE(result.empty());
        EXPECT_NE(diagnostics.Text().find("no infill"), std::string::npos) << diagnostics.Text();
    }
}

// STL files that are long-winded, broken or not STL at all.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "RecordingAlerts.h"
#include "ScratchFolder.h"
#include "StlWriter.h"
#include "common/Diagnostics.h"
#include "geometry/StlModel.h"

namespace {

using StlHostile = ScratchFolderTest;

// A triangle in the plane z = 0 with one corner at the origin and no negative coordinate, so the
// lower corner of the box is the origin in every case that keeps a facet.
const char* kFacet =
    "facet normal 0 0 -1\n outer loop\n  vertex 0 0 0\n  vertex 10 0 0\n  vertex 0 10 0\n endloop\nendfacet\n";

// Only the first corner is replaced and the other two stay valid, so a facet that is left out was
// left out for that corner alone.
std::string FacetWith(const char* corner)
{
    return std::string("facet normal 0 0 -1\n outer loop\n  vertex ") + corner +
           "\n  vertex 10 0 0\n  vertex 0 10 0\n endloop\nendfacet\n";
}

TEST_F(StlHostile, TextFilesAndWhatIsLeftOfThem)
{
    // Bad corners cost single facets, not the file: six facets with four bad ones read as two
    // triangles. 1e39 counts as bad because the largest float is about 3.4e38. Even a file left
    // with no triangles counts as read; only text that is no STL fails.
    struct Case {
        const char* what;
        std::string text;
        bool read;
        size_t triangles;
        const char* diagnostic;  // a part of standard output, or "" for nothing at all
    } cases[] = {
        {"a name of 300 characters", "solid " + std::string(300, 'x') + "\n" + kFacet + "endsolid\n", true, 1, ""},
        {"an end line that repeats a name of 300 characters",
         "solid " + std::string(300, 'x') + "\n" + kFacet + kFacet + "endsolid " + std::string(300, 'x') + "\n", true,
         2, ""},
        {"an end line with a name of 5000 characters and no line end",
         std::string("solid s\n") + kFacet + "endsolid " + std::string(5000, 'z'), true, 1, ""},
        {"a name of 100,000 characters without a line end before the facets",
         "solid " + std::string(100000, 'y') + "\r\n" + kFacet, true, 1, ""},
        {"corners that are no finite numbers",
         std::string("solid s\n") + kFacet + FacetWith("nan 0 0") + FacetWith("0 inf 0") + FacetWith("0 0 1e39") +
             FacetWith("-INF 1 1") + kFacet,
         true, 2, "Left out 4 facets with a corner that is not a finite number\n"},
        {"one such facet", std::string("solid s\n") + FacetWith("NaN 0 0") + kFacet, true, 1,
         "Left out 1 facet with a corner that is not a finite number\n"},
        {"nothing but such facets", std::string("solid s\n") + FacetWith("nan nan nan"), true, 0,
         "Left out 1 facet with a corner"},
        {"text that is no STL", "solid notes\nbuy milk\n", false, 0, "Unrecognized first word on line 2: buy"},
    };
    for (const Case& c : cases) {
        const std::string path = Path("model.stl");
        WriteText(path, c.text);
        // Set up before Read, so that an alert raised during the read is recorded.
        RecordingAlerts alerts;
        StlModel model;
        DiagCapture output;
        EXPECT_EQ(model.Read(path), c.read) << c.what;
        EXPECT_EQ(model.triangles.size(), c.triangles) << c.what;
        // Silence needs its own comparison, since searching for an empty string would succeed in
        // any output.
        if (*c.diagnostic == '\0') {
            EXPECT_EQ(output.Text(), "") << c.what;
        } else {
            EXPECT_NE(output.Text().find(c.diagnostic), std::string::npos) << c.what << ": " << output.Text();
        }
        if (c.read) {
            EXPECT_TRUE(alerts.messages.empty()) << c.what;
            // Without triangles there is no box to check.
            if (c.triangles > 0) {
                EXPECT_EQ(model.Min, Vector3f(0, 0, 0)) << c.what;
            }
        } else {
            // A failed read raises exactly one alert, which names the path; the detail about the
            // offending line goes to standard output instead.
            ASSERT_EQ(alerts.messages.size(), 1u) << c.what;
            EXPECT_EQ(alerts.messages[0], "Error reading file: " + path) << c.what;
        }
    }
}

TEST_F(StlHostile, BinaryFacetsThatAreNoFiniteNumbersAreLeftOut)
{
    std::vector<Triangle> facets = BoxFacets(Vector3f(2, 2, 2), Vector3f(12, 7, 4));
    // One bad coordinate in one corner is enough to drop a facet, so two of the twelve go and ten
    // remain.
    facets[3].V2.y = NAN;
    facets[7].V3.x = -INFINITY;
    const std::string path = Path("box.stl");
    ASSERT_TRUE(WriteTestFile(path, BinaryStl(facets, "solid but binary")));
    StlModel model;
    DiagCapture output;
    ASSERT_TRUE(model.Read(path));
    EXPECT_EQ(model.triangles.size(), 10u);
    EXPECT_NE(output.Text().find("Left out 2 facets with a corner that is not a finite number\n"), std::string::npos)
        << output.Text();
    // The box was built from (2, 2, 2) to (12, 7, 4), so reading has also moved it to the origin:
    // 12 - 2, 7 - 2 and 4 - 2 give the upper corner. Had the infinite corner been counted, no
    // finite box would come out.
    EXPECT_EQ(model.Min, Vector3f(0, 0, 0));
    EXPECT_EQ(model.Max, Vector3f(10, 5, 2)) << "the box of the finite facets only";
}

// A binary file whose header starts with "solid" and whose facets happen to
// hold nothing the text reading stops at: a small cube written by an exporter
// that puts the model's name in the header.
TEST_F(StlHostile, SmallBinaryFilesWithASolidHeaderAreReadAsBinary)
{
    std::vector<Triangle> cube = BoxFacets(Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    ASSERT_EQ(cube.size(), 12u);
    // The keyword is tried in both cases, and once with an endsolid line after it, which on its
    // own would look like a complete, empty text file.
    for (const char* header : {"solid cube", "SOLID", "solid\nendsolid"}) {
        SCOPED_TRACE(header);
        const std::string bytes = BinaryStl(cube, header);
        // A binary STL has 80 bytes of header, a 4-byte facet count and 50 bytes for each facet,
        // here 684 bytes in all.
        ASSERT_EQ(bytes.size(), 84u + 50u * 12u);
        WriteText(Path("cube.stl"), bytes);
        RecordingAlerts alerts;
        StlModel model;
        DiagCapture output;
        EXPECT_TRUE(model.Read(Path("cube.stl")));
        EXPECT_EQ(model.triangles.size(), 12u);
        // Compares the size and not the position: the length of the difference allows for rounding
        // in the coordinates.
        EXPECT_LT((model.Max - model.Min - Vector3f(10, 10, 10)).length(), 1e-4f);
        EXPECT_TRUE(alerts.messages.empty());
    }
}

}  // namespace

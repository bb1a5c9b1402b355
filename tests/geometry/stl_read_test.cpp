/*
 * Writes STL files into a scratch folder, reads them with StlModel::Read and checks triangles,
 * bounding box and messages. The content comes from BinaryStl and AsciiStl or is typed by hand;
 * File stores it and returns the path for Read, and ReadCapturing is used where the printed output
 * matters or should stay out of the log. Expected coordinates are those after the model has been
 * laid flat and moved to the origin, not those in the file. The last test reads shared model files
 * instead and compares their triangle counts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "RecordingAlerts.h"
#include "ScratchFolder.h"
#include "SharedModels.h"
#include "StlWriter.h"
#include "common/Alerts.h"
#include "geometry/StlModel.h"

namespace {

class StlReadTest : public ScratchFolderTest {
protected:
    std::string File(const std::string& name, const std::string& bytes)
    {
        std::string path = dir + "/" + name;
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns a string.
        EXPECT_TRUE(WriteTestFile(path, bytes));
        return path;
    }
    // Reads and returns what the reader wrote on standard output.
    std::string ReadCapturing(StlModel& m, const std::string& path, bool* ok)
    {
        // GoogleTest allows one capture of standard output at a time, so each start needs its
        // matching GetCapturedStdout before the next call.
        testing::internal::CaptureStdout();
        *ok = m.Read(path);
        return testing::internal::GetCapturedStdout();
    }
};

// A 10 x 20 x 5 box away from the origin, lying on its largest face already.
std::vector<Triangle> Box() { return BoxFacets(Vector3f(3, 4, 5), Vector3f(13, 24, 10)); }

TEST_F(StlReadTest, BinaryAndAsciiOfTheSameMeshAgree)
{
    StlModel bin, asc;
    ASSERT_TRUE(bin.Read(File("box.stl", BinaryStl(Box()))));
    ASSERT_TRUE(asc.Read(File("box_ascii.stl", AsciiStl(Box()))));
    ASSERT_EQ(bin.triangles.size(), 12u);
    ASSERT_EQ(asc.triangles.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(bin.triangles[i].V1, asc.triangles[i].V1);
        EXPECT_EQ(bin.triangles[i].V2, asc.triangles[i].V2);
        EXPECT_EQ(bin.triangles[i].V3, asc.triangles[i].V3);
    }
    // The box began at (3, 4, 5); after the move its far corner equals its size, 10 x 20 x 5, and
    // the centre is half of that.
    EXPECT_EQ(bin.Min, Vector3f(0, 0, 0));
    EXPECT_EQ(bin.Max, Vector3f(10, 20, 5));
    EXPECT_EQ(bin.Center, Vector3f(5, 10, 2.5f));
    EXPECT_EQ(asc.Max, bin.Max);
}

TEST_F(StlReadTest, BinaryNormalsComeFromTheWindingAsciiNormalsFromTheFile)
{
    Triangle ccw = BoxFacets(Vector3f(0, 0, 0), Vector3f(1, 1, 1))[1];  // top, +z
    Triangle cw = ccw;
    // Swapping two corners reverses the winding and so flips the computed normal, while the stored
    // normal stays as copied.
    std::swap(cw.V2, cw.V3);
    Triangle liar = ccw;
    liar.N = Vector3f(1, 0, 0);  // a stored normal has no influence on binary files
    StlModel m;
    ASSERT_TRUE(m.Read(File("w.stl", BinaryStl({liar, cw}))));
    ASSERT_EQ(m.triangles.size(), 2u);
    // The stored normal of the first facet has z = 0, so opposite z values can only come from the
    // corners.
    EXPECT_EQ(m.triangles[0].N.z, -m.triangles[1].N.z);
    EXPECT_FLOAT_EQ(m.triangles[0].N.length(), 1.0f);

    // A normal along -z, so the lay-flat rotation leaves it alone.
    Triangle two = ccw;
    // The length of 2 is deliberate: a reader that normalized the normal would turn it into -1.
    two.N = Vector3f(0, 0, -2);
    ASSERT_TRUE(m.Read(File("n.stl", AsciiStl({two}))));
    ASSERT_EQ(m.triangles.size(), 1u);
    EXPECT_EQ(m.triangles[0].N, Vector3f(0, 0, -2)) << "ASCII normals are kept exactly as read";
}

TEST_F(StlReadTest, BinaryWithSolidHeaderFallsBackToBinary)
{
    StlModel m;
    bool ok = false;
    // The reader tries the file as text because of its first word, gives up and starts again as
    // binary. The message of the failed attempt stays in the output although the read succeeds.
    std::string out = ReadCapturing(m, File("solid.stl", BinaryStl(Box(), "solid exported by a CAD program")), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(m.triangles.size(), 12u);
    EXPECT_EQ(m.Max, Vector3f(10, 20, 5));
    // Only the beginning is compared; the line number and what follows it are left open.
    EXPECT_NE(out.find("\nSTLA_READ - Fatal error!\n  Unrecognized first word on line "), std::string::npos) << out;
}

TEST_F(StlReadTest, AsciiVariantsTheReaderAccepts)
{
    // Each text must be read successfully, even the empty one, which gives a model without
    // triangles. The exponent case also has no endsolid line.
    struct Case {
        const char* name;
        const char* text;
        size_t triangles;
    } cases[] = {
        {"capitals",
         "SOLID X\nFACET NORMAL 0 0 -1\nOUTER LOOP\nVERTEX 0 0 0\nVERTEX 1 0 0\nVERTEX 0 1 0\nENDLOOP\nENDFACET\nEndSolid\n", 1},
        {"comments, blanks and colour",
         "solid\n# made by hand\n\nsolid\n! note\n$ x\ncolor 1 0 0 1\n  \t facet normal 0 0 -1\n outer loop\n vertex 0 0 0\n"
         " vertex 1 0 0\n vertex 0 1 0\n endloop\n endfacet\nendsolid\n", 1},
        {"four corners make one triangle of the first three",
         "solid\nfacet normal 0 0 -1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid\n", 1},
        {"exponent forms and a plus sign",
         "solid\nfacet normal 0.0e+000 0 1\nouter loop\nvertex 0e0 0 0\nvertex +1.5E+000 0 0\nvertex 0 1. 0\nendloop\nendfacet\n", 1},
        {"empty file", "", 0},
    };
    for (const Case& c : cases) {
        StlModel m;
        bool ok = false;
        ReadCapturing(m, File("a.stl", c.text), &ok);
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(m.triangles.size(), c.triangles) << c.name;
    }
    StlModel m;
    bool ok = false;
    // These two reads pick cases by index, 3 for the exponents and 0 for the capitals, so
    // reordering the table breaks them.
    ReadCapturing(m, File("b.stl", cases[3].text), &ok);
    EXPECT_EQ(m.triangles[0].V2.x, 1.5f);
    ReadCapturing(m, File("c.stl", cases[0].text), &ok);
    EXPECT_EQ(m.triangles[0].V3, Vector3f(0, 1, 0)) << "read as text, not as binary garbage";
}

TEST_F(StlReadTest, FacetWithTooFewCornersIsLeftOutAndNamed)
{
    // The facet that starts on the second line has two corners, the next one three.
    const char* text =
        "solid\nfacet normal 0 0 -1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nendloop\nendfacet\n"
        "facet normal 0 0 -1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid\n";
    StlModel m;
    bool ok = false;
    std::string out = ReadCapturing(m, File("short.stl", text), &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(m.triangles.size(), 1u);
    // The third corner shows that the good facet survived and that no corners of the broken one
    // were carried over into it.
    EXPECT_EQ(m.triangles[0].V3, Vector3f(0, 1, 0));
    EXPECT_NE(out.find("line 2"), std::string::npos) << out;
}

TEST_F(StlReadTest, TwoReadsShareNothing)
{
    StlModel m;
    ASSERT_TRUE(m.Read(File("big.stl", AsciiStl(Box()))));
    // The same model is read into twice. The second read has to replace the twelve triangles, not
    // add a thirteenth.
    ASSERT_TRUE(m.Read(File("small.stl", AsciiStl({Box()[0]}))));
    EXPECT_EQ(m.triangles.size(), 1u);
}

TEST_F(StlReadTest, TruncatedBinaryKeepsTheWholeFacets)
{
    std::string bytes = BinaryStl(Box());
    // A binary file has an 80-byte header, a 4-byte count and 50 bytes per facet. The full file is
    // 84 + 600 = 684 bytes, and this leaves 457.
    bytes.resize(84 + 50 * 7 + 23);  // seven whole facets and a piece of the eighth
    StlModel m;
    bool ok = false;
    std::string out = ReadCapturing(m, File("cut.stl", bytes), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(m.triangles.size(), 7u);
    // The count in the file still says 12, and the reader reports the mismatch but keeps what it
    // has.
    EXPECT_NE(out.find("announces 12 facets"), std::string::npos) << out;

    // An absurd count with no facets behind it reads nothing and does not try to reserve it.
    ReadCapturing(m, File("liar.stl", BinaryStl({}, "", 0xFFFFFFFFu - 1)), &ok);
    EXPECT_TRUE(ok);
    // The announced 4294967294 facets would take over 200 GB at 50 bytes each. The model held
    // seven triangles before, so being empty also shows that the old ones were dropped.
    EXPECT_TRUE(m.triangles.empty());
}

TEST_F(StlReadTest, MissingFileFailsQuietly)
{
    RecordingAlerts alerts;
    StlModel m;
    EXPECT_FALSE(m.Read(dir + "/nothing-here.stl"));
    // A file that cannot be opened is reported by the return value alone.
    EXPECT_TRUE(alerts.messages.empty());
    EXPECT_TRUE(m.triangles.empty());
}

TEST(StlSharedModels, EveryModelReadsAndLiesAtTheOrigin)
{
    REQUIRE_SHARED_MODELS();
    // The damaged files are taken as they are: the two hinges with a gap have 1211 facets, one
    // less than the whole hinge, and the cube pair has 2 * 128 = 256.
    struct Case {
        const char* file;
        size_t triangles;
    } cases[] = {
        {"xyz_cube.stl", 128},          {"hinge.stl", 1212},
        {"gearwheel.stl", 2444},        {"tardis.stl", 3636},
        {"x_end_idler.stl", 5944},      {"m3x10_screw.stl", 15532},
        {"extruder_body.stl", 21464},   {"armadillo.stl", 52000},
        {"stanford_bunny_ascii.stl", 69451}, {"ultimaker_robot.stl", 187974},
        {"damaged/extruder_body_truncated.stl", 10000},
        {"damaged/hinge_gap_small.stl", 1211}, {"damaged/hinge_gap_large.stl", 1211},
        {"damaged/xyz_cube_pair_nonmanifold.stl", 256},
    };
    for (const Case& c : cases) {
        StlModel m;
        // The output is captured only to keep it out of the test log, and the capture ends before
        // the checks so that their failures remain visible.
        testing::internal::CaptureStdout();
        bool ok = m.Read(SharedModelPath(c.file));
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ok) << c.file;
        EXPECT_EQ(m.triangles.size(), c.triangles) << c.file;
        // The minimum is compared exactly, so the move to the origin may leave no rounding
        // remainder.
        EXPECT_EQ(m.Min, Vector3f(0, 0, 0)) << c.file;
        EXPECT_GT(m.Max.z, 0) << c.file;
    }
}

}  // namespace

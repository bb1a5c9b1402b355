#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "StlWriter.h"
#include "common/Diagnostics.h"
#include "common/ParallelFor.h"
#include "geometry/StlModel.h"

namespace {

// A terrain of grid × grid cells on a flat base facing up, so reading turns it
// over (a rotation by half a turn) before moving it to the origin: every pass
// over the facets runs. Heights vary so that no two facets are alike.
std::vector<Triangle> Terrain(int grid)
{
    std::vector<Triangle> facets;
    auto height = [](int i, int j) { return 5.0f + 2.0f * std::sin(0.37f * i) * std::cos(0.23f * j); };
    const Vector3f none(0, 0, 0);
    for (int i = 0; i < grid; ++i)
        for (int j = 0; j < grid; ++j) {
            const Vector3f a(-7.5f + i, 3.25f + j, height(i, j)), b(-6.5f + i, 3.25f + j, height(i + 1, j)),
                c(-7.5f + i, 4.25f + j, height(i, j + 1)), d(-6.5f + i, 4.25f + j, height(i + 1, j + 1));
            facets.emplace_back(none, a, b, c);
            facets.emplace_back(none, b, d, c);
        }
    // The base: a large face whose normal points up, the largest flat face.
    const Vector3f p(-7.5f, 3.25f, 80.0f), q(-7.5f + grid, 3.25f, 80.0f), r(-7.5f, 3.25f + grid, 80.0f),
        s(-7.5f + grid, 3.25f + grid, 80.0f);
    facets.emplace_back(none, p, q, r);
    facets.emplace_back(none, q, s, r);
    return facets;
}

bool SameBits(const Vector3f& a, const Vector3f& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSameModel(const StlModel& a, const StlModel& b)
{
    ASSERT_EQ(a.triangles.size(), b.triangles.size());
    EXPECT_TRUE(SameBits(a.Min, b.Min) && SameBits(a.Max, b.Max) && SameBits(a.Center, b.Center));
    size_t differing = 0;
    for (size_t i = 0; i < a.triangles.size(); ++i) {
        const Triangle& s = a.triangles[i];
        const Triangle& t = b.triangles[i];
        if (s.axis != t.axis || !SameBits(s.V1, t.V1) || !SameBits(s.V2, t.V2) || !SameBits(s.V3, t.V3) ||
            !SameBits(s.N, t.N))
            ++differing;
    }
    EXPECT_EQ(differing, 0u);
}

class StlReadThreadsTest : public ScratchFolderTest {
protected:
    void TearDown() override
    {
        SetThreadLimit(0);
        ScratchFolderTest::TearDown();
    }
    StlModel ReadWith(unsigned threads, const std::string& path)
    {
        SetThreadLimit(threads);
        StlModel m;
        EXPECT_TRUE(m.Read(path));
        return m;
    }
};

// Large enough for several reading slices; the model read on one thread is
// the reference, bit for bit, for every other thread count.
TEST_F(StlReadThreadsTest, ManyThreadsReadExactlyWhatOneReads)
{
    const std::vector<Triangle> facets = Terrain(300);  // 180,002 facets
    const std::string path = dir + "/terrain.stl";
    ASSERT_TRUE(WriteTestFile(path, BinaryStl(facets)));
    const StlModel one = ReadWith(1, path);
    ASSERT_EQ(one.triangles.size(), facets.size());
    EXPECT_FLOAT_EQ(one.Min.z, 0.0f);
    EXPECT_EQ(one.triangles.back().axis, 5);     // the base faced up when classed
    EXPECT_NEAR(one.triangles.back().V1.z, 0.0f, 1e-4f);  // and now lies on the bed
    for (unsigned threads : {2u, 3u, 8u, 15u}) {
        SCOPED_TRACE(threads);
        ExpectSameModel(one, ReadWith(threads, path));
    }
}

// A file shorter than its facet count says, ending inside a facet of the
// third slice: the whole facets are read, whatever the number of threads.
TEST_F(StlReadThreadsTest, FileShorterThanAnnouncedKeepsItsWholeFacets)
{
    const std::vector<Triangle> facets = Terrain(300);
    std::string bytes = BinaryStl(facets);
    const size_t keep = 150001;
    bytes.resize(84 + keep * 50 + 17);  // and a piece of the next facet
    const std::string path = dir + "/cut.stl";
    ASSERT_TRUE(WriteTestFile(path, bytes));
    const StlModel one = ReadWith(1, path);
    EXPECT_EQ(one.triangles.size(), keep);
    ExpectSameModel(one, ReadWith(8, path));
}

// What reading lays flat, it lays flat exactly as AutoRotate over the read
// facets would: the reader sorts out the few facets that can carry the model
// while decoding, which must choose the same face and give the same bits.
// Degenerate facets (no normal) and facets left out for a non-finite corner
// are the cases where that sorting could differ.
TEST_F(StlReadThreadsTest, ReadingLaysFlatExactlyAsAutoRotateDoes)
{
    struct Case {
        const char* name;
        bool degenerate, nonFinite;
    };
    for (const Case& c : {Case{"plain", false, false}, Case{"degenerate facets", true, false},
                          Case{"a non-finite corner", false, true}}) {
        SCOPED_TRACE(c.name);
        std::vector<Triangle> facets = Terrain(200);
        if (c.degenerate)  // zero area, on the outside of the box, at both ends of the mesh
            for (size_t at : {size_t(0), facets.size()}) {
                const Vector3f p(-7.5f, 3.25f, 80.0f);
                facets.insert(facets.begin() + std::ptrdiff_t(at), Triangle(Vector3f(), p, p, p));
            }
        if (c.nonFinite)
            facets.insert(facets.begin() + 1000, Triangle(Vector3f(), Vector3f(NAN, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)));
        const std::string path = dir + "/flat.stl";
        ASSERT_TRUE(WriteTestFile(path, BinaryStl(facets)));

        // The same facets as the reader decodes them, laid flat by AutoRotate.
        StlModel expected;
        expected.Min = Vector3f(1e8f, 1e8f, 1e8f);
        expected.Max = Vector3f(-1e8f, -1e8f, -1e8f);
        for (Triangle t : facets) {
            if (!std::isfinite(t.V1.x)) continue;
            t.N = (t.V2 - t.V1).cross(t.V3 - t.V1);
            t.N.normalize();
            expected.triangles.push_back(t);
            for (const Vector3f& v : {t.V1, t.V2, t.V3})
                for (int j = 0; j < 3; ++j) {
                    expected.Min[j] = std::min(expected.Min[j], v[j]);
                    expected.Max[j] = std::max(expected.Max[j], v[j]);
                }
        }
        expected.AutoRotate();
        for (unsigned threads : {1u, 8u}) {
            SCOPED_TRACE(threads);
            ExpectSameModel(expected, ReadWith(threads, path));
        }
    }
}

// A text file is parsed in parts side by side, cut at facet lines. What one
// thread reads (facets, box, messages with their line numbers, success) is
// the reference for every other thread count, also where the text itself
// moves the facet boundaries: a facet closed by a line that starts with
// "facet" is read whole by one parse, but a part cut at that line would
// start in the middle of a facet.
TEST_F(StlReadThreadsTest, TextReadInPartsReadsExactlyWhatOneReads)
{
    const std::vector<Triangle> facets = Terrain(120);  // 28,802 facets, about 7 MB of text
    const std::string whole = AsciiStl(facets, "terrain");
    auto replace = [](std::string text, const std::string& what, const std::string& with, size_t nth) {
        size_t at = 0;
        for (size_t k = 0; k <= nth; ++k) at = text.find(what, at + (k ? 1 : 0));
        text.replace(at, what.size(), with);
        return text;
    };
    auto replaceAll = [](const std::string& text, const std::string& what, const std::string& with) {
        std::string out;
        for (size_t at = 0, next; at < text.size(); at = next + what.size()) {
            next = text.find(what, at);
            if (next == std::string::npos) next = text.size();
            out.append(text, at, next - at);
            if (next < text.size()) out += with;
        }
        return out;
    };
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        const char* message;  // what one thread must have said, or ""
    };
    const std::vector<Case> cases = {
        {"whole", whole, true, ""},
        // A facet with two corners late in the file: left out with its line number.
        {"short facet", replace(whole, "\n      vertex", "", 3 * 25000), true, "has 2 corners"},
        // An unknown word late in the file ends the reading with its line number.
        {"unknown word", replace(whole, "    outer loop", "    outer loop\nbogus\n", 24000), false, "Unrecognized first word"},
        {"facet-like closing lines", replaceAll(whole, "  endfacet\n", "  facet closed\n"), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/text.stl";
        ASSERT_TRUE(WriteTestFile(path, c.text));
        auto read = [&](unsigned threads, std::string& messages) {
            SetThreadLimit(threads);
            StlModel m;
            DiagCapture capture;
            const bool ok = m.Read(path) && !m.triangles.empty();
            messages = capture.Text();
            return std::make_pair(ok, m);
        };
        std::string oneMessages;
        const auto [oneOk, one] = read(1, oneMessages);
        EXPECT_EQ(oneOk, c.ok);
        EXPECT_NE(oneMessages.find(c.message), std::string::npos) << oneMessages;
        for (unsigned threads : {2u, 8u, 15u}) {
            SCOPED_TRACE(threads);
            std::string messages;
            const auto [ok, many] = read(threads, messages);
            EXPECT_EQ(ok, oneOk);
            EXPECT_EQ(messages, oneMessages);
            if (oneOk) ExpectSameModel(one, many);
        }
    }
}

}  // namespace

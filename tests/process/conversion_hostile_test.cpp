#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "RecordingAlerts.h"
#include "StlWriter.h"
#include "process/ProcessController.h"

namespace {

void PlaceBox(ProcessController& p, const Matrix4f& transform)
{
    const Vector3f size(10, 10, 2);
    RFO_File file;
    file.location = "box.stl";
    file.stl.triangles = BoxFacets(Vector3f(0, 0, 0), size);
    file.stl.Min = Vector3f(0, 0, 0);
    file.stl.Max = size;
    file.stl.Center = size * 0.5f;
    file.transform.transform = transform;
    RFO_Object object;
    object.files.push_back(std::move(file));
    p.rfo.objects.push_back(std::move(object));
    p.CalcBoundingBoxAndCenter();
}

Matrix4f Translated(float x, float y, float z)
{
    Matrix4f m = Matrix4f::IDENTITY;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// A project placed where no float step moves, or nowhere at all, used to
// hang the hatching or convert to the start and end texts alone; now the
// conversion refuses with its reason and leaves the program as it was.
TEST(ConversionHostile, ProjectsPlacedBeyondUseAreRefusedWithTheirReason)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Matrix4f zero;
    for (float& v : zero.m) v = 0;
    Matrix4f scaledNan = Matrix4f::IDENTITY;
    scaledNan.m[0] = nan;
    struct Case {
        const char* what;
        Matrix4f transform;
        const char* message;
    };
    const Case cases[] = {
        {"translated to 1e20", Translated(1e20f, 0, 0),
         "Cannot convert: the model lies 1e+20 mm from the origin, too far out for steps of 0.4 mm."},
        {"translated to 1e17 in y", Translated(0, 1e17f, 0),
         "Cannot convert: the model lies 1e+17 mm from the origin, too far out for steps of 0.4 mm."},
        {"a translation that is not a number", Translated(nan, 0, 0),
         "Cannot convert: the project places a model at a coordinate that is not a finite number."},
        {"a scale that is not a number", scaledNan,
         "Cannot convert: the project places a model at a coordinate that is not a finite number."},
        {"every entry zero", zero,  // w = 0: every corner 0 / 0
         "Cannot convert: the project places a model at a coordinate that is not a finite number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessController p;
        PlaceBox(p, c.transform);
        p.gcode.commands.emplace_back(CommandKind::LinearMove, Vector3f(1, 2, 3), 100.0f, 0.0f);
        RecordingAlerts alerts;
        std::string out = "before";
        EXPECT_FALSE(p.ConvertToGCode("START", "LAYER", out, "END"));
        ASSERT_EQ(alerts.messages.size(), 1u);
        EXPECT_EQ(alerts.messages[0], c.message);
        EXPECT_EQ(out, "before");
        EXPECT_EQ(p.gcode.commands.size(), 1u) << "the program before the conversion stays";
    }
}

TEST(ConversionHostile, AModelWhoseLayersGiveNoMoveIsRefused)
{
    ProcessController p;
    PlaceBox(p, Matrix4f::IDENTITY);
    p.rfo.objects[0].files[0].stl.triangles.clear();  // a box of bounds alone
    RecordingAlerts alerts;
    std::string out;
    EXPECT_FALSE(p.ConvertToGCode("START", "LAYER", out, "END"));
    ASSERT_EQ(alerts.messages.size(), 1u);
    EXPECT_EQ(alerts.messages[0], "Cannot convert: no layer of the model gave a move to print.");
    EXPECT_EQ(out, "");
}

TEST(ConversionHostile, FarButUsablePlacesStillConvert)
{
    ProcessController p;
    p.m_fVolume = Vector3f(100000, 100000, 140);
    PlaceBox(p, Translated(40000, 40000, 0));
    RecordingAlerts alerts;
    std::string out;
    EXPECT_TRUE(p.ConvertToGCode("START", "LAYER", out, "END")) << alerts.messages[0];
    EXPECT_NE(out.find("G1 X"), std::string::npos);
}

}  // namespace

namespace {

// A box of bounds with no file in it: layers with no parts to emit. The
// sanitizers watch that no part is reached for (the script fuzz target found
// one).
TEST(ConversionHostile, LayersWithoutFilesConvertToTheTextsAlone)
{
    ProcessController p;
    p.Min = Vector3f(0, 0, 0);
    p.Max = Vector3f(10, 10, 2);
    RecordingAlerts alerts;
    std::string out;
    EXPECT_TRUE(p.ConvertToGCode("START\n", "LAYER\n", out, "END\n"));
    EXPECT_TRUE(alerts.messages.empty()) << alerts.messages[0];
    EXPECT_EQ(out.find("G1 X"), std::string::npos);
    EXPECT_EQ(out.rfind("START", 0), 0u) << out;
}

}  // namespace

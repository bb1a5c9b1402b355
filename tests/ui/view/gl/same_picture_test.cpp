// The view draws its kept drawings from buffer objects and sends only the
// faces that may face the camera. Neither may change a pixel: each scene here
// is drawn both ways in the same window and compared pixel for pixel with the
// plain drawing (every array from client memory, every face left to OpenGL).
#include <gtest/gtest.h>

#include "GlView.h"
#include "SharedModels.h"
#include "StlWriter.h"

namespace {

class ComparingView : public CapturingView {
public:
    bool plain = false;

    // The frame drawn the plain way and the view's own way, in that order.
    bool DrawBoth(std::vector<uint8_t>& plainPixels, std::vector<uint8_t>& ownPixels)
    {
        plain = true;
        if (!DrawFrame())
            return false;
        plainPixels = pixels;
        plain = false;
        if (!DrawFrame())
            return false;
        ownPixels = pixels;
        return true;
    }

protected:
    void RenderFrame(const Scene& scene) override
    {
        if (plain)
            RenderScene(scene);
        else
            ModelViewController::RenderFrame(scene);
    }
};

size_t DifferentPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size())
        return std::max(a.size(), b.size()) / 3;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); i += 3)
        n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return n;
}

size_t LitPixels(const std::vector<uint8_t>& p)
{
    size_t n = 0;
    for (size_t i = 0; i < p.size(); i += 3)
        n += p[i] + p[i + 1] + p[i + 2] > 0;
    return n;
}

// Turns the view as a left drag from the window's centre by (dx, dy) does.
void Turn(ViewState& view, float dx, float dy)
{
    view.arcball.Click(200, 150);
    view.RotationAtPress = view.RotationNow;
    view.Rotate(200 + dx, 150 + dy);
}

class SamePictureTest : public ::testing::Test {
protected:
    void SetUp() override { view.resize(0, 0, 400, 300); }

    // Draws the current scene both ways and expects the same pixels, and a
    // picture with something in it.
    void ExpectSamePicture(const std::string& name)
    {
        std::vector<uint8_t> plain, own;
        ASSERT_TRUE(view.DrawBoth(plain, own));
        view.Save(name);
        EXPECT_GT(LitPixels(own), 2000u) << name << ": the scene is in sight";
        EXPECT_EQ(DifferentPixels(plain, own), 0u) << name;
    }

    ComparingView view;
};

TEST_F(SamePictureTest, LitArmadilloAndItsProgramFromEverySide)
{
    REQUIRE_SHARED_MODELS();
    ASSERT_TRUE(view.App().ReadStl(SharedModelPath("armadillo.stl")));
    ASSERT_TRUE(view.App().ConvertToGCode());
    ASSERT_GT(view.App().process.gcode.commands.size(), 10000u);
    view.App().process.Zoom *= 0.6f;  // the model fills most of the window
    // From the front, turned a little, from the side, from above and from
    // below the bed (where the program's lines cover the faces).
    const struct {
        const char* name;
        float dx, dy;
    } turns[] = {{"same_front", 0, 0}, {"same_turned", 40, 25}, {"same_side", 120, 0}, {"same_above", 0, -110},
                 {"same_below", 10, 140}};
    for (const auto& t : turns) {
        Turn(view.view, t.dx, t.dy);
        ExpectSamePicture(t.name);
    }
    // The model alone, see-through pass over the opaque one.
    view.App().process.DisplayGCode = false;
    ExpectSamePicture("same_model_alone");
}

TEST_F(SamePictureTest, EveryModelDrawingWithTheFileSelectedAndMirrored)
{
    REQUIRE_SHARED_MODELS();
    ASSERT_TRUE(view.App().ReadStl(SharedModelPath("armadillo.stl")));
    view.App().process.DisplayGCode = false;
    view.App().process.DisplayWireframe = true;
    view.App().process.DisplayNormals = true;
    view.App().process.DisplayEndpoints = true;
    view.App().process.DisplayBBox = true;
    view.App().selection = {view.App().process.rfo.objects.at(0).files.at(0).id};
    Turn(view.view, 30, 20);
    ExpectSamePicture("same_all_drawings");

    // A mirrored file turns every triangle's winding round: the faces OpenGL
    // culls are the other half.
    view.App().process.DisplayWireframe = view.App().process.DisplayNormals = view.App().process.DisplayEndpoints = false;
    RFO_File& file = view.App().process.rfo.objects.at(0).files.at(0);
    file.transform.transform.at(0, 0) = -1;
    file.transform.transform.at(0, 3) = 2 * file.stl.Center.x;
    ExpectSamePicture("same_mirrored");
}

TEST_F(SamePictureTest, CameraAmongTheFacesAndAfterTheWindowWasShownAgain)
{
    REQUIRE_SHARED_MODELS();
    ASSERT_TRUE(view.App().ReadStl(SharedModelPath("armadillo.stl")));
    view.App().process.DisplayGCode = false;
    // The camera inside the model: faces cross the near plane and lie
    // behind the camera.
    const float zoom = view.App().process.Zoom;
    view.App().process.Zoom = 0.12f * zoom;
    ExpectSamePicture("same_inside");

    // A new context has none of the old buffers.
    view.App().process.Zoom = zoom;
    view.hide();
    Fl::wait(0.05);
    ExpectSamePicture("same_shown_again");
}

TEST_F(SamePictureTest, AllLayersPreviewOverTheModel)
{
    REQUIRE_SHARED_MODELS();
    ASSERT_TRUE(view.App().ReadStl(SharedModelPath("armadillo.stl")));
    view.App().process.DisplayGCode = false;
    view.App().process.DisplayCuttingPlane = true;
    view.App().process.DisplayAllLayers = true;
    view.App().process.DisplayinFill = true;
    Turn(view.view, 20, -30);
    ExpectSamePicture("same_preview_fast");
    view.App().process.ShrinkQuality = ShrinkAlgorithm::Merrow;  // outlines, shells and points
    ExpectSamePicture("same_preview_merrow");
}

TEST_F(SamePictureTest, ARebuiltProgramIsDrawnFromItsNewArrays)
{
    view.App().process.Zoom = 150;
    GCode& program = view.App().process.gcode;
    for (int i = 0; i < 400; ++i)
        program.commands.push_back(
            Command(CommandKind::LinearMove, Vector3f(50 + float(i % 20) * 5, 50 + float(i / 20) * 5, 0), 1500,
                    float(i)));
    program.Min = Vector3f(50, 50, 0);
    program.Max = Vector3f(150, 150, 0);
    ExpectSamePicture("same_program");
    // A shorter range makes a new drawing; the old one's buffer must not be
    // what is drawn.
    view.App().process.GCodeDrawEnd = 0.5f;
    ExpectSamePicture("same_program_half");
    std::vector<uint8_t> half = view.pixels;
    view.App().process.GCodeDrawEnd = 1;
    ASSERT_TRUE(view.DrawFrame());
    EXPECT_GT(DifferentPixels(half, view.pixels), 100u) << "the whole program again";
}

}  // namespace

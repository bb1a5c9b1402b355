// Real OpenGL under a (virtual) X display: known scenes are drawn, read back
// with glReadPixels and checked pixel by pixel. Each scene is also saved as a
// PNG under artifacts/ for a person to look at.
#include <gtest/gtest.h>

#include "GlView.h"
#include "StlWriter.h"
#include "geometry/Color.h"

namespace {

// Assigning the triangles directly computes no extents, so Min, Max and Center are filled in by
// hand to agree with them: corners (0, 0, 0) and (60, 60, 10) give the centre (30, 30, 5).
StlModel BoxModel(const Vector3f& lo, const Vector3f& hi)
{
    StlModel m;
    m.triangles = BoxFacets(lo, hi);
    m.Min = lo;
    m.Max = hi;
    m.Center = (lo + hi) * 0.5f;
    return m;
}

// Files go into the first object, which is made only when there is none, so repeated calls gather
// models in one object. The model is taken by value and moved on, which spares a second copy of
// its triangles.
void AddModel(AppController& c, StlModel model)
{
    if (c.process.rfo.objects.empty())
        c.process.rfo.objects.emplace_back();
    RFO_File file;
    file.location = "box.stl";
    file.stl = std::move(model);
    c.process.rfo.objects[0].files.push_back(std::move(file));
    // Comes after the push, so that the box and centre take the new file into account.
    c.process.CalcBoundingBoxAndCenter();
}

class ViewGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The camera stands 2 x zoom from the centre with a 45 degree field over the height. Zoom
        // 150 thus shows about 2 x 300 x tan(22.5) = 248 units in 300 pixels, some 1.2 pixels a
        // unit.
        view.resize(0, 0, 400, 300);
        // Each test switches on the drawings it needs.
        view.App().process.DisplayGCode = false;
        view.App().process.Zoom = 150;  // the whole bed in sight from above
    }
    CapturingView view;
};

TEST_F(ViewGlTest, GridIsGreyAtZeroAndNothingElseIsDrawnOnAnEmptyBed)
{
    // A frame has to be drawn before any check: draw() fills the pixels and matrices, and At()
    // would index an empty vector without them.
    ASSERT_TRUE(view.DrawFrame());
    view.Save("grid");
    int x, y;
    // A grid line in the middle of the bed and one at its far edge.
    ASSERT_TRUE(view.Project(100, 55, 0, x, y));
    EXPECT_TRUE(view.At(x, y).Near(128, 128, 128)) << view.At(x, y).r;
    ASSERT_TRUE(view.Project(55, 200, 0, x, y));
    EXPECT_TRUE(view.At(x, y).Near(128, 128, 128));
    // Between the lines the bed is empty.
    ASSERT_TRUE(view.Project(105, 105, 0, x, y));
    EXPECT_TRUE(view.At(x, y).Near(0, 0, 0));
    // The two ranges do not overlap (126 to 130 against exactly 0), so no pixel counts twice and
    // the sum reaches 400 x 300 = 120000 only if there is no third colour.
    EXPECT_EQ(view.Count(128, 128, 128) + view.Count(0, 0, 0, 0), size_t(view.w()) * view.h())
        << "only grey lines on black";
}


// Sets which "Enable light" buttons are pressed.
class Buttons : public ViewHost {
public:
    bool on[4] = {true, false, false, true};
    std::string length;
    bool LightButtonOn(int n) const override { return on[n]; }
    void ShowLengthText(const std::string& text) override { length = text; }
};

TEST_F(ViewGlTest, ProgramShowsItsRedBoxAndItsLastMoveInRed)
{
    view.App().process.DisplayGCode = true;
    GCode& program = view.App().process.gcode;
    // A line runs from the point before to the command's own, so the second command draws y = 60
    // and the third x = 160.
    program.commands = {
        Command(CommandKind::LinearMove, Vector3f(60, 60, 0), 1500, 0),
        Command(CommandKind::LinearMove, Vector3f(160, 60, 0), 1500, 1),   // extrudes
        Command(CommandKind::LinearMove, Vector3f(160, 160, 0), 1500, 2),  // the last one drawn
    };
    // A box wider than the moves, so its edges and the lines stay apart.
    program.Min = Vector3f(50, 50, 0);
    program.Max = Vector3f(170, 170, 0);
    Buttons host;
    view.SetHost(&host);
    ASSERT_TRUE(view.DrawFrame());
    EXPECT_EQ(host.length, program.LengthText(0, 1)) << "the length text follows the drawn program";
    view.Save("program");
    int x, y;
    ASSERT_TRUE(view.Project(160, 110, 0, x, y));
    EXPECT_TRUE(view.At(x, y).Near(255, 0, 0)) << "the last move";
    ASSERT_TRUE(view.Project(110, 60, 0, x, y));
    // The colour comes as fractions of 1, while the pixels read back are 0 to 255; adding 0.5
    // rounds to nearest, so 0.5 becomes 128.
    const RGBColor extrude = HSVtoRGB(view.App().process.GCodeExtrudeHue, view.App().process.GCodeExtrudeSat,
                                      view.App().process.GCodeExtrudeVal);
    EXPECT_TRUE(view.At(x, y).Near(int(extrude.r * 255 + 0.5f), int(extrude.g * 255 + 0.5f), int(extrude.b * 255 + 0.5f)))
        << view.At(x, y).r << " " << view.At(x, y).g << " " << view.At(x, y).b;
    // The box's left edge, where no move runs.
    ASSERT_TRUE(view.Project(50, 115, 0, x, y));
    EXPECT_TRUE(view.At(x, y).Near(255, 0, 0));

    // Drawing only the first two moves: the second is now the last, in red.
    view.App().process.GCodeDrawEnd = 0.7f;
    // 0.7 of three commands is 2.1, which leaves the first two.
    ASSERT_TRUE(view.DrawFrame());
    EXPECT_EQ(host.length, program.LengthText(0, 0.7f));
    // Without this, a text left over from the whole program could pass the check above.
    EXPECT_NE(host.length, program.LengthText(0, 1));
    ASSERT_TRUE(view.Project(110, 60, 0, x, y));
    EXPECT_TRUE(view.At(x, y).Near(255, 0, 0));
    ASSERT_TRUE(view.Project(160, 110, 0, x, y));
    // The wide tolerance makes the refusal stricter: even a pixel that is only roughly red fails.
    EXPECT_FALSE(view.At(x, y).Near(255, 0, 0, 60)) << "the third move is not drawn";
}

TEST_F(ViewGlTest, ModelIsLitByTheLightsThatAreOn)
{
    AddModel(view.App(), BoxModel({0, 0, 0}, {60, 60, 10}));
    Buttons buttons;
    view.SetHost(&buttons);
    view.App().process.Zoom = 100;
    ASSERT_TRUE(view.DrawFrame());
    view.Save("model_lit");
    int x, y;
    // The middle of the top face: half the box's width plus 10, just as the 80 wide box of the
    // number test has its outline's centre at (50, 50).
    ASSERT_TRUE(view.Project(40, 40, 10, x, y));
    const Pixel lit = view.At(x, y);

    // Only the view is told; the buttons still say on. The next frame must therefore follow the
    // view's own switches. The camera stays put, so x and y still name the same spot.
    view.EnableLight(0, false);
    view.EnableLight(3, false);
    ASSERT_TRUE(view.DrawFrame());
    view.Save("model_dark");
    const Pixel dark = view.At(x, y);
    EXPECT_GT(lit.r + lit.g + lit.b, dark.r + dark.g + dark.b + 100)
        << "lit " << lit.r << "," << lit.g << "," << lit.b << " dark " << dark.r << "," << dark.g << "," << dark.b;

    view.EnableLight(0, true);
    ASSERT_TRUE(view.DrawFrame());
    const Pixel one = view.At(x, y);
    EXPECT_GT(one.r + one.g + one.b, dark.r + dark.g + dark.b + 50) << "light 0 alone lights the top";
    EXPECT_TRUE(view.lightOn[0]);
    EXPECT_FALSE(view.lightOn[3]);
}

TEST_F(ViewGlTest, ResizeRelightsAsTheButtonsShow)
{
    Buttons buttons;
    view.SetHost(&buttons);
    ASSERT_TRUE(view.DrawFrame());
    EXPECT_TRUE(view.lightOn[0] && view.lightOn[3] && !view.lightOn[1] && !view.lightOn[2]);

    // Button and light change together, as the resize sets the lights again from what the host
    // reports.
    buttons.on[0] = false;
    buttons.on[1] = true;
    view.EnableLight(0, false);
    view.EnableLight(1, true);
    view.resize(0, 0, 420, 300);
    ASSERT_TRUE(view.DrawFrame());
    EXPECT_FALSE(view.lightOn[0]);
    EXPECT_TRUE(view.lightOn[1]);
    EXPECT_FALSE(view.lightOn[2]);
    EXPECT_TRUE(view.lightOn[3]);
    EXPECT_EQ(view.viewport[2], 420) << "the viewport follows the new size";
    // The factor is 1 / ((width - 1) / 2), here 419 / 2 = 209.5.
    EXPECT_FLOAT_EQ(view.view.arcball.widthFactor, 1.0f / 209.5f);

    // Without a window around it the view starts with lights 0 and 3.
    view.SetHost(nullptr);
    // Light 1 was on and light 0 off until now, so the expected lights can only come from being
    // set anew.
    view.resize(0, 0, 400, 300);
    ASSERT_TRUE(view.DrawFrame());
    EXPECT_TRUE(view.lightOn[0] && view.lightOn[3] && !view.lightOn[1]);
}

TEST_F(ViewGlTest, OneLayerPreviewShowsYellowInfill)
{
    AddModel(view.App(), BoxModel({0, 0, 0}, {80, 80, 4}));
    view.App().process.DisplayCuttingPlane = true;
    view.App().process.DisplayinFill = true;
    view.App().process.DisplayPolygons = false;
    view.App().process.InfillDistance = 5;
    ASSERT_TRUE(view.DrawFrame());
    view.Save("preview_infill");
    // Both counts are loose lower bounds, since the exact number of pixels depends on how the
    // lines are rasterised.
    EXPECT_GT(view.Count(255, 255, 0), 500u) << "yellow infill lines";
    EXPECT_GT(view.Count(255, 255, 255), 300u) << "the white ring";
    EXPECT_EQ(view.Drawer().PreviewBuilds(), 1u);
    ASSERT_TRUE(view.DrawFrame());
    EXPECT_EQ(view.Drawer().PreviewBuilds(), 1u) << "a redraw with nothing changed cuts nothing";
}

TEST_F(ViewGlTest, PlaneNumbersAreDrawnAsBitmapText)
{
    AddModel(view.App(), BoxModel({0, 0, 0}, {80, 80, 4}));
    view.App().process.DisplayCuttingPlane = true;
    view.App().process.DisplayinFill = false;
    view.App().process.DisplayPolygons = false;
    view.App().process.ShrinkQuality = ShrinkAlgorithm::Merrow;
    ASSERT_TRUE(view.DrawFrame());
    int x, y;
    ASSERT_TRUE(view.Project(50, 50, 2, x, y));  // the outline's centre, on the bed
    // Counts reddish pixels in a patch 17 wide and 25 high around the point, reaching further
    // right because the text starts there and runs rightwards. It reads the latest frame, so the
    // same lambda serves before and after the number is switched on.
    auto redNear = [&] {
        size_t n = 0;
        for (int dy = -12; dy <= 12; ++dy)
            for (int dx = -4; dx <= 12; ++dx)
                n += view.At(x + dx, y + dy).Near(255, 0, 0, 40);
        return n;
    };
    EXPECT_EQ(redNear(), 0u) << "nothing drawn in the middle of the outline";
    view.App().process.DrawCPPolygonNumbers = true;
    ASSERT_TRUE(view.DrawFrame());
    view.Save("polygon_number");
    EXPECT_GT(redNear(), 10u) << "the polygon's number \"0\" in the 8 x 13 font";
}

TEST_F(ViewGlTest, MouseEventsThroughHandleMoveTheViewAsTheStateSays)
{
    ASSERT_TRUE(view.DrawFrame());
    // A second state is fed the same events directly. It needs the window's arcball and height,
    // because both decide how far a mouse move turns or shifts the view.
    ViewState reference;
    reference.arcball = view.view.arcball;
    reference.heightPixels = view.view.heightPixels;
    float zoom = view.App().process.Zoom;
    Vector3f centre = view.App().process.Center;
    struct Step {
        int event, button, x, y, dy;
        ViewEvent::Kind kind;
    } steps[] = {
        {FL_PUSH, 1, 200, 150, 0, ViewEvent::Push},     {FL_DRAG, 1, 230, 170, 0, ViewEvent::Drag},
        {FL_DRAG, 1, 260, 160, 0, ViewEvent::Drag},     {FL_RELEASE, 1, 260, 160, 0, ViewEvent::Release},
        {FL_PUSH, 2, 100, 100, 0, ViewEvent::Push},     {FL_DRAG, 2, 90, 95, 0, ViewEvent::Drag},
        {FL_RELEASE, 2, 90, 95, 0, ViewEvent::Release}, {FL_PUSH, 3, 50, 200, 0, ViewEvent::Push},
        {FL_DRAG, 3, 50, 170, 0, ViewEvent::Drag},      {FL_RELEASE, 3, 50, 170, 0, ViewEvent::Release},
        {FL_MOUSEWHEEL, 0, 10, 10, 2, ViewEvent::Wheel},
    };
    for (const Step& s : steps) {
        // handle() learns the details of an event from FLTK's static fields, so they are set
        // before the call, as the toolkit does for a real event.
        Fl::e_x = s.x;
        Fl::e_y = s.y;
        Fl::e_dy = s.dy;
        Fl::e_keysym = FL_Button + s.button;
        // The wheel step has button 0, for which FL_BUTTON would still yield a bit, so the state
        // is set to 0.
        Fl::e_state = s.button ? FL_BUTTON(s.button) : 0;
        EXPECT_EQ(view.handle(s.event), 1) << "event " << s.event;
        ViewEvent e;
        e.kind = s.kind;
        e.button = s.button;
        e.x = s.x;
        e.y = s.y;
        e.dy = s.dy;
        bool redraw = false;
        // Zoom and centre are local copies updated in place, and the steps must keep their order,
        // since a drag is measured from the push or drag before it.
        reference.Handle(e, zoom, centre, redraw);
    }
    EXPECT_EQ(view.view.ViewTransform, reference.ViewTransform);
    // Guards against both states agreeing merely because neither turned.
    EXPECT_NE(view.view.ViewTransform, Matrix4f());
    EXPECT_EQ(view.App().process.Zoom, zoom);
    // The right drag from y 200 to 170 adds a tenth per pixel, 150 + 3 = 153, and the wheel then
    // makes it about 185.1.
    EXPECT_FLOAT_EQ(view.App().process.Zoom, (150 + 3) * 1.1f * 1.1f) << "two wheel notches, a tenth each";
    EXPECT_EQ(view.App().process.Center, centre);
    EXPECT_EQ(view.handle(FL_KEYBOARD), 1);
    EXPECT_EQ(view.handle(FL_FOCUS), 0);

    // The turned view draws the bed seen at a slant: still grey lines.
    ASSERT_TRUE(view.DrawFrame());
    view.Save("rotated");
    EXPECT_GT(view.Count(128, 128, 128), 1000u);
}

}  // namespace

// The view's mouse handling and arcball without a window: the same state the
// OpenGL view keeps, driven event by event.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/view/Lights.h"
#include "ui/view/ViewState.h"

namespace {

ViewEvent Ev(ViewEvent::Kind kind, int button, int x, int y, int dy = 0)
{
    ViewEvent e;
    e.kind = kind;
    e.button = button;
    e.x = x;
    e.y = y;
    e.dy = dy;
    return e;
}

class ViewStateTest : public ::testing::Test {
protected:
    EventResult Send(ViewEvent::Kind kind, int button, int x, int y, int dy = 0)
    {
        redraw = false;
        return state.Handle(Ev(kind, button, x, y, dy), zoom, centre, redraw);
    }
    ViewState state;
    float zoom = 100;
    Vector3f centre{100, 100, 0};
    bool redraw = false;
};

void ExpectMatrixNear(const Matrix4f& a, const Matrix4f& b, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

TEST(ArcBallTest, MapsTheWindowOntoTheFrontOfTheUnitSphere)
{
    ArcBall ball(ViewState::kStartWidth, ViewState::kStartHeight);
    EXPECT_FLOAT_EQ(ball.widthFactor, 1.0f / 349.5f);
    EXPECT_FLOAT_EQ(ball.heightFactor, 1.0f / 402.0f);

    struct Case {
        float x, y;
        Vector3f expected;
    } cases[] = {
        {349.5f, 402.0f, {0, 0, 1}},                  // the centre faces the viewer
        {699.0f, 402.0f, {1, 0, 0}},                  // right edge: on the rim
        {349.5f, 0.0f, {0, 1, 0}},                    // top edge: up (window y runs down)
        {0.0f, 804.0f, {-0.70710678f, -0.70710678f, 0}},  // corner: outside the ball, pulled onto the rim
        {524.25f, 402.0f, {0.5f, 0, 0.8660254f}},     // half-way right
    };
    for (const Case& c : cases) {
        const Vector3f p = ball.MapToSphere(c.x, c.y);
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f) << c.x << "," << c.y;
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f) << c.x << "," << c.y;
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f) << c.x << "," << c.y;
    }
}

TEST(ArcBallTest, QuaternionsBecomeRotations)
{
    EXPECT_EQ(MatrixFromQuat(Quat4f{}), Matrix3f()) << "the zero quaternion turns nothing";
    // (0, 0, 1, 1) is a quarter turn about z, unnormalised: x goes to y.
    const Matrix3f quarter = MatrixFromQuat({0, 0, 1, 1});
    EXPECT_NEAR(quarter.at(1, 0), 1, 1e-6f);
    EXPECT_NEAR(quarter.at(0, 1), -1, 1e-6f);
    EXPECT_NEAR(quarter.at(0, 0), 0, 1e-6f);
    EXPECT_NEAR(quarter.at(2, 2), 1, 1e-6f);

    // A drag to the right turns the front of the ball towards +x, by twice
    // the angle between the two sphere points.
    ArcBall ball(701, 701);
    ball.Click(350, 350);
    const Quat4f q = ball.Drag(525, 350);  // 30 degrees along the sphere
    const Matrix3f r = MatrixFromQuat(q);
    EXPECT_NEAR(r.at(0, 2), std::sin(60 * M_PI / 180), 1e-5);
    EXPECT_NEAR(r.at(2, 2), std::cos(60 * M_PI / 180), 1e-5);
}

TEST_F(ViewStateTest, LeftClickWithoutDragLeavesTheViewAsItWas)
{
    EXPECT_EQ(Send(ViewEvent::Push, 1, 200, 300), EventResult::Used);
    EXPECT_TRUE(redraw);
    EXPECT_EQ(Send(ViewEvent::Release, 1, 200, 300), EventResult::Used);
    EXPECT_EQ(state.ViewTransform, Matrix4f());
    EXPECT_EQ(state.RotationAtPress, state.RotationNow);
    EXPECT_EQ(state.MousePoint, Vector2f(200, 300));
}

TEST_F(ViewStateTest, LeftDragRotatesAndDraggingBackRestoresTheRotationAtThePress)
{
    // A first turn, kept.
    Send(ViewEvent::Push, 1, 350, 400);
    Send(ViewEvent::Drag, 1, 450, 380);
    EXPECT_TRUE(redraw);
    Send(ViewEvent::Release, 1, 450, 380);
    const Matrix4f afterFirst = state.ViewTransform;
    EXPECT_GT(afterFirst.TransformDirection(Vector3f(0, 0, 1)).x, 0.1f) << "a drag right turns the front to +x";

    // A second drag that comes back to its press point adds nothing.
    Send(ViewEvent::Push, 1, 300, 300);
    Send(ViewEvent::Drag, 1, 250, 200);
    EXPECT_NE(state.ViewTransform, afterFirst);
    Send(ViewEvent::Drag, 1, 300, 300);
    EXPECT_EQ(state.RotationNow, state.RotationAtPress);
    ExpectMatrixNear(state.ViewTransform, afterFirst, 1e-6f);
}

TEST_F(ViewStateTest, RotationKeepsTheScaleOfTheViewMatrix)
{
    for (int i : {0, 5, 10})
        state.ViewTransform.m[i] = 2;  // a view scaled by 2
    state.ViewTransform.m[12] = 7;    // and moved: the move stays
    Send(ViewEvent::Push, 1, 350, 400);
    Send(ViewEvent::Drag, 1, 420, 330);
    float sum = 0;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            sum += state.ViewTransform.at(row, col) * state.ViewTransform.at(row, col);
    EXPECT_NEAR(std::sqrt(sum / 3), 2.0f, 1e-5f);
    EXPECT_EQ(state.ViewTransform.m[12], 7);
}

TEST_F(ViewStateTest, RightDragAndWheelZoomWithoutLimit)
{
    struct Case {
        int dragToY;
        float expected;
    } cases[] = {{290, 101}, {310, 99}, {300, 100}, {1400, -10}};  // up 10 px, down 10 px, back, far down
    for (const Case& c : cases) {
        zoom = 100;
        Send(ViewEvent::Push, 3, 50, 300);
        Send(ViewEvent::Drag, 3, 80, c.dragToY);
        EXPECT_TRUE(redraw);
        EXPECT_NEAR(zoom, c.expected, 1e-4f) << "drag to y " << c.dragToY;
        Send(ViewEvent::Release, 3, 80, c.dragToY);
    }
    EXPECT_LT(zoom, 0) << "the camera may pass behind the centre";

    // Each notch changes the distance by a tenth, so twenty notches come far
    // closer, and a notch out undoes a notch in.
    zoom = 100;
    EXPECT_EQ(Send(ViewEvent::Wheel, 0, 10, 10, 1), EventResult::Used);
    EXPECT_NEAR(zoom, 110, 1e-3f) << "one notch towards the user: further away";
    Send(ViewEvent::Wheel, 0, 10, 10, -1);
    EXPECT_NEAR(zoom, 100, 1e-3f);
    for (int i = 0; i < 20; ++i)
        Send(ViewEvent::Wheel, 0, 10, 10, -1);
    EXPECT_NEAR(zoom, 100 / std::pow(1.1f, 20.0f), 1e-2f);
    EXPECT_LT(zoom, 15);
    EXPECT_EQ(state.ViewTransform, Matrix4f()) << "zooming turns nothing";
}

TEST_F(ViewStateTest, MiddleDragMovesTheModelWithTheMouseAtTheCentresDepth)
{
    // What one pixel spans at the centre: the camera 2 x zoom away, a 45
    // degree field over the view's height.
    const float perPixel = 2 * (2 * zoom) * std::tan(22.5f * 3.14159265f / 180) / state.heightPixels;
    Send(ViewEvent::Push, 2, 110, 50);
    Send(ViewEvent::Drag, 2, 100, 50);  // 10 px to the left: the model follows, the centre goes right
    EXPECT_NEAR(centre.x, 100 + 10 * perPixel, 1e-3f);
    EXPECT_NEAR(centre.y, 100, 1e-5f);
    EXPECT_EQ(state.PanPoint, Vector2f(100, 50));
    // A fast jump goes no further than the mouse: 100 px up move ten times 10 px.
    Send(ViewEvent::Drag, 2, 100, -50);
    EXPECT_NEAR(centre.y, 100 - 100 * perPixel, 1e-3f);
    EXPECT_EQ(zoom, 100);

    // Seen from the front, up on the screen is up in z.
    state.SetRotation(ViewState::PresetRotation(ViewPreset::Front));
    const Vector3f before = centre;
    Send(ViewEvent::Push, 2, 100, 100);
    Send(ViewEvent::Drag, 2, 100, 90);
    EXPECT_NEAR(centre.z, before.z - 10 * perPixel, 1e-3f);
    EXPECT_NEAR(centre.x, before.x, 1e-4f);
    EXPECT_NEAR(centre.y, before.y, 1e-4f);
}

TEST(ViewPresetTest, TopFrontAndIsoLookFromWhereTheySay)
{
    // The row of the rotation that becomes the eye's z: the direction from
    // the centre towards the camera, in model coordinates.
    auto towardsCamera = [](ViewPreset p) {
        const Matrix3f r = ViewState::PresetRotation(p);
        return Vector3f(r.at(2, 0), r.at(2, 1), r.at(2, 2));
    };
    const Vector3f top = towardsCamera(ViewPreset::Top), front = towardsCamera(ViewPreset::Front),
                   iso = towardsCamera(ViewPreset::Iso);
    EXPECT_NEAR(top.z, 1, 1e-6f) << "straight down";
    EXPECT_NEAR(front.y, -1, 1e-6f) << "from the front edge of the bed";
    EXPECT_NEAR(front.z, 0, 1e-6f);
    // From the front left and above: height shows.
    EXPECT_LT(iso.y, -0.3f);
    EXPECT_LT(iso.x, -0.2f);
    EXPECT_GT(iso.z, 0.3f);
    EXPECT_LT(iso.z, 0.9f);

    // A box fits: its bounding sphere stays inside the field of view.
    const Vector3f box(200, 200, 140);
    const float zoom = ViewState::FitZoom(box, 700.0f / 805.0f);
    const float distance = 2 * zoom, radius = 0.5f * box.length();
    const float halfWidth = std::atan(std::tan(22.5f * 3.14159265f / 180) * 700.0f / 805.0f);
    EXPECT_GT(std::asin(radius / distance), 0.8f * halfWidth);
    EXPECT_LT(std::asin(radius / distance), halfWidth);
}

TEST_F(ViewStateTest, KeysAreUsedUpFocusIsRefusedTheRestIsNotTheViews)
{
    EXPECT_EQ(Send(ViewEvent::Key, 0, 0, 0), EventResult::Used);
    EXPECT_FALSE(redraw);
    EXPECT_EQ(Send(ViewEvent::Shortcut, 0, 0, 0), EventResult::Used);
    EXPECT_EQ(Send(ViewEvent::Focus, 0, 0, 0), EventResult::Refused);
    EXPECT_EQ(Send(ViewEvent::Unfocus, 0, 0, 0), EventResult::Refused);
    EXPECT_EQ(Send(ViewEvent::Other, 0, 0, 0), EventResult::NotMine);
    // A drag with no known button is used and changes nothing.
    EXPECT_EQ(Send(ViewEvent::Drag, 0, 5, 5), EventResult::Used);
    EXPECT_EQ(state.ViewTransform, Matrix4f());
    EXPECT_EQ(zoom, 100);
    EXPECT_EQ(centre, Vector3f(100, 100, 0));
}

TEST(LightsTest, InitialLightsAreGreyAmbientWhiteAndSwitchedAsAsked)
{
    EXPECT_EQ(DefaultLight(0).diffuse[0], 1);
    EXPECT_EQ(DefaultLight(2).diffuse[0], 0);
    EXPECT_EQ(DefaultLight(2).number, 2);
    EXPECT_EQ(DefaultLight(1).spotCutoff, 180);

    const Lights standard = InitialLights();
    const float positions[4][4] = {{-100, 100, 200, 0}, {100, 100, 200, 0}, {100, -100, 200, 0}, {100, -100, 200, 0}};
    for (int i = 0; i < kLightCount; ++i) {
        const LightRecord& l = standard[i];
        EXPECT_EQ(l.number, i);
        EXPECT_EQ(l.ambient[0], 0.2f);
        EXPECT_EQ(l.ambient[3], 1.0f);
        EXPECT_EQ(l.diffuse[1], 1.0f);
        EXPECT_EQ(l.specular[2], 1.0f);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(l.position[k], positions[i][k]) << "light " << i;
        EXPECT_EQ(l.enabled, i == 0 || i == 3) << "light " << i;
    }
    const Lights asButtons = InitialLights({false, true, true, false});
    EXPECT_FALSE(asButtons[0].enabled);
    EXPECT_TRUE(asButtons[1].enabled);
    EXPECT_TRUE(asButtons[2].enabled);
    EXPECT_FALSE(asButtons[3].enabled);
}

}  // namespace

#include "ui/view/ViewState.h"

#include <algorithm>
#include <cmath>

void ViewState::Rotate(float x, float y)
{
    MousePoint = Vector2f(x, y);
    const Quat4f q = arcball.Drag(x, y);
    RotationNow = MatrixFromQuat(q) * RotationAtPress;
    // Keep whatever scale the view matrix carries.
    float sum = 0;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            sum += ViewTransform.at(row, col) * ViewTransform.at(row, col);
    // The squares of a pure rotation's elements sum to 3. A matrix scaled by 2 sums to 12, and
    // sqrt(12 / 3) gives the 2 back.
    const float scale = std::sqrt(sum / 3.0f);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            ViewTransform.at(row, col) = RotationNow.at(row, col) * scale;
}

namespace {
constexpr float kPi = 3.14159265358979f;
}

float ViewState::UnitsPerPixel(float zoom) const
{
    const float distance = 2.0f * std::fabs(zoom);
    const float visibleHeight = 2.0f * distance * std::tan(kFieldOfViewDegrees * 0.5f * kPi / 180.0f);
    return visibleHeight / std::max(1.0f, heightPixels);
}

void ViewState::Pan(float x, float y, float zoom, Vector3f& centre)
{
    const Vector2f d = Vector2f(x, y) - PanPoint;
    // The camera's right and up axes in model coordinates: the rows of the
    // rotation, normalised against any scale the matrix carries.
    Vector3f right(ViewTransform.at(0, 0), ViewTransform.at(0, 1), ViewTransform.at(0, 2));
    Vector3f up(ViewTransform.at(1, 0), ViewTransform.at(1, 1), ViewTransform.at(1, 2));
    right.normalize();
    up.normalize();
    const float k = UnitsPerPixel(zoom);
    // Dragging right moves the model right, so the centre goes left; window
    // y runs down.
    centre = centre - right * (d.x * k) + up * (d.y * k);
    PanPoint = Vector2f(x, y);
}

void ViewState::SetRotation(const Matrix3f& rotation)
{
    RotationNow = RotationAtPress = rotation;
    float sum = 0;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            sum += ViewTransform.at(row, col) * ViewTransform.at(row, col);
    const float scale = std::sqrt(sum / 3.0f);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            ViewTransform.at(row, col) = rotation.at(row, col) * scale;
}

namespace {

Matrix3f RotationX(float degrees)
{
    const float a = degrees * kPi / 180.0f, c = std::cos(a), s = std::sin(a);
    Matrix3f r;
    r.at(1, 1) = c;
    r.at(1, 2) = -s;
    r.at(2, 1) = s;
    r.at(2, 2) = c;
    return r;
}

Matrix3f RotationZ(float degrees)
{
    const float a = degrees * kPi / 180.0f, c = std::cos(a), s = std::sin(a);
    Matrix3f r;
    r.at(0, 0) = c;
    r.at(0, 1) = -s;
    r.at(1, 0) = s;
    r.at(1, 1) = c;
    return r;
}

}  // namespace

Matrix3f ViewState::PresetRotation(ViewPreset preset)
{
    switch (preset) {
    case ViewPreset::Top: return Matrix3f();
    // The bed's front edge towards the viewer, z up on the screen.
    case ViewPreset::Front: return RotationX(-90);
    case ViewPreset::Iso: break;
    }
    // From the front left, 30 degrees above the bed: height shows, and so do
    // the front and a side.
    return RotationX(-60) * RotationZ(30);
}

float ViewState::FitZoom(const Vector3f& size, float aspect)
{
    // The box's bounding sphere inside the narrower of the two fields of view.
    const float radius = 0.5f * std::max(1.0f, size.length());
    const float half = kFieldOfViewDegrees * 0.5f * kPi / 180.0f;
    const float narrower = aspect >= 1 ? half : std::atan(std::tan(half) * aspect);
    const float distance = radius / std::sin(narrower) * 1.1f;
    return distance / 2.0f;  // the camera sits 2 x zoom away
}

EventResult ViewState::Handle(const ViewEvent& e, float& zoom, Vector3f& centre, bool& redraw)
{
    const float x = float(e.x), y = float(e.y);
    switch (e.kind) {
    case ViewEvent::Push:
        if (e.button == 1) {
            MousePoint = Vector2f(x, y);
            arcball.Click(x, y);
        } else if (e.button == 2) {
            PanPoint = Vector2f(x, y);
        } else if (e.button == 3) {
            zoomPressY = y;
            zoomAtPress = zoom;
        }
        RotationAtPress = RotationNow;
        redraw = true;
        return EventResult::Used;
    case ViewEvent::Drag:
        if (e.button == 1) {
            Rotate(x, y);
            redraw = true;
        } else if (e.button == 2) {
            Pan(x, y, zoom, centre);
            redraw = true;
        } else if (e.button == 3) {
            zoom = zoomAtPress + (zoomPressY - y) * kZoomPerPixel;
            redraw = true;
        }
        return EventResult::Used;
    case ViewEvent::Release:
        MousePoint = Vector2f(x, y);
        redraw = true;
        return EventResult::Used;
    case ViewEvent::Wheel:
        // A notch towards the user moves the camera a tenth further away.
        zoom *= std::pow(kZoomPerNotch, float(e.dy));
        redraw = true;
        return EventResult::Used;
    case ViewEvent::Key:
    case ViewEvent::Shortcut:
        return EventResult::Used;  // keys reaching the view are used up
    case ViewEvent::Focus:
    case ViewEvent::Unfocus:
        return EventResult::Refused;  // the view never takes the keyboard focus
    case ViewEvent::Other:
        break;
    }
    return EventResult::NotMine;
}

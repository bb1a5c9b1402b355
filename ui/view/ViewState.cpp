/*
 * Turns mouse events into changes of rotation, zoom and centre. A press records the starting
 * values, and rotation and zoom are worked out from them afresh at each drag event, so no error
 * builds up. Panning instead moves the centre step by step and advances PanPoint each time.
 */
#include "ui/view/ViewState.h"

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

void ViewState::Pan(float x, float y, Vector3f& centre)
{
    const Vector2f d = PanPoint - Vector2f(x, y);
    const Vector3f a = ViewTransform * Vector3f(d.x, 0, 0);
    const Vector3f b = ViewTransform * Vector3f(0, -d.y, 0);
    // The step grows with the movement, so a fast flick pans far.
    const float k = d.length() * kPanFactor;
    // With an unscaled view, 10 pixels give k = 0.1 and a step of 1; 20 pixels give a step of 4.
    centre = centre + a * k + b * k;
    PanPoint = Vector2f(x, y);
}

// `redraw` is set to true but not cleared here, so the caller must start it at false.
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
            Pan(x, y, centre);
            redraw = true;
        } else if (e.button == 3) {
            // Dragging 50 pixels up from the press adds 5 to the zoom.
            zoom = zoomAtPress + (zoomPressY - y) * kZoomPerPixel;
            redraw = true;
        }
        return EventResult::Used;
    case ViewEvent::Release:
        MousePoint = Vector2f(x, y);
        redraw = true;
        return EventResult::Used;
    case ViewEvent::Wheel:
        zoom += float(e.dy);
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

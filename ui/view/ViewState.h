#pragma once
#include "geometry/Matrix4f.h"
#include "geometry/Vector2f.h"
#include "geometry/Vector3f.h"
#include "ui/view/ArcBall.h"
#include "ui/view/Matrix3f.h"

// What reaches the view from the mouse and keyboard, stripped of the toolkit.
struct ViewEvent {
    enum Kind { Push, Drag, Release, Wheel, Key, Shortcut, Focus, Unfocus, Other };
    Kind kind = Other;
    int button = 0;  // 1 left, 2 middle, 3 right
    int x = 0, y = 0;  // pixels from the window's top left
    int dy = 0;        // wheel step, positive towards the user
};

// What the view makes of an event.
enum class EventResult { Refused = 0, Used = 1, NotMine = -1 };

// The directions the view can be put to look from.
enum class ViewPreset { Top, Front, Iso };

// Rotation, panning and zooming of the 3D view. The camera sits 2 x zoom away
// from the view centre; both belong to the conversion engine (loading a model
// sets them), so the handlers take them by reference.
struct ViewState {
    static constexpr int kStartWidth = 700;
    static constexpr int kStartHeight = 805;
    // Per pixel of a right drag; per notch of the wheel the distance grows or
    // shrinks by a tenth.
    static constexpr float kZoomPerPixel = 0.1f;
    static constexpr float kZoomPerNotch = 1.1f;
    // The camera's vertical field of view.
    static constexpr float kFieldOfViewDegrees = 45.0f;

    Matrix4f ViewTransform;
    Matrix3f RotationAtPress;
    Matrix3f RotationNow;
    ArcBall arcball{kStartWidth, kStartHeight};
    Vector2f MousePoint;
    Vector2f PanPoint;
    // Where the last right press was and the zoom at that moment.
    float zoomPressY = 0;
    float zoomAtPress = 0;
    // The view's height in pixels: what one pixel is worth at the centre.
    float heightPixels = kStartHeight;

    // Applies the event; `redraw` is set when the picture changes.
    EventResult Handle(const ViewEvent& event, float& zoom, Vector3f& centre, bool& redraw);

    void Rotate(float x, float y);
    // Moves the centre so that what lies at its depth follows the mouse
    // pixel for pixel, whatever the rotation.
    void Pan(float x, float y, float zoom, Vector3f& centre);
    // Model units per pixel at the centre's depth (the camera 2 x zoom away).
    float UnitsPerPixel(float zoom) const;

    // Turns the view to look from `preset`, keeping the matrix's scale.
    void SetRotation(const Matrix3f& rotation);
    static Matrix3f PresetRotation(ViewPreset preset);
    // The zoom at which a box of this size fills the view with a margin, for
    // a view `aspect` (width / height) wide.
    static float FitZoom(const Vector3f& size, float aspect);
};

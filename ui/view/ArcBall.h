#pragma once
#include "geometry/Vector3f.h"
#include "ui/view/Matrix3f.h"

// A rotation as an unnormalised quaternion (x, y, z, w); (0, 0, 0, 0) means none.
struct Quat4f {
    float x = 0, y = 0, z = 0, w = 0;
};

// The rotation matrix of q, scaled by 2 / |q|^2 so that q need not be unit
// length; the zero quaternion gives the identity.
Matrix3f MatrixFromQuat(const Quat4f& q);

// Shoemake's arcball: a window point maps to a point on the unit sphere in
// front of the view, and a drag turns the sphere from the press point to the
// current one (by twice the angle between them, the arcball's own gearing).
class ArcBall {
public:
    ArcBall(float width, float height) { SetBounds(width, height); }

    // The window's size in pixels; points are in pixels from the top left.
    void SetBounds(float width, float height)
    {
        widthFactor = 1.0f / ((width - 1.0f) * 0.5f);
        heightFactor = 1.0f / ((height - 1.0f) * 0.5f);
    }
    Vector3f MapToSphere(float x, float y) const;
    void Click(float x, float y) { start = MapToSphere(x, y); }
    // The turn from the press point to (x, y); none for (almost) the same point.
    Quat4f Drag(float x, float y);

    Vector3f start;
    Vector3f end;
    float widthFactor = 0;
    float heightFactor = 0;
};

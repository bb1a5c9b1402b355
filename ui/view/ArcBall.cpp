/*
 * Turns a mouse drag into a rotation. MapToSphere lifts window points onto the unit sphere, Drag
 * makes a quaternion from the pressed and current points, and MatrixFromQuat expands it to a
 * matrix. SetBounds and then Click must come before Drag, which reads the `start` that Click
 * stored.
 */
#include "ui/view/ArcBall.h"

#include <cmath>

Matrix3f MatrixFromQuat(const Quat4f& q)
{
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    const float s = n > 0 ? 2.0f / n : 0.0f;
    const float xs = q.x * s, ys = q.y * s, zs = q.z * s;
    const float wx = q.w * xs, wy = q.w * ys, wz = q.w * zs;
    const float xx = q.x * xs, xy = q.x * ys, xz = q.x * zs;
    const float yy = q.y * ys, yz = q.y * zs, zz = q.z * zs;
    Matrix3f r;
    r.at(0, 0) = 1.0f - (yy + zz);
    r.at(0, 1) = xy - wz;
    r.at(0, 2) = xz + wy;
    r.at(1, 0) = xy + wz;
    r.at(1, 1) = 1.0f - (xx + zz);
    r.at(1, 2) = yz - wx;
    r.at(2, 0) = xz - wy;
    r.at(2, 1) = yz + wx;
    r.at(2, 2) = 1.0f - (xx + yy);
    return r;
}

Vector3f ArcBall::MapToSphere(float x, float y) const
{
    // Pixel 0 maps to -1 and pixel width - 1 to 1; y is flipped because window y grows downwards.
    const float sx = x * widthFactor - 1.0f;
    const float sy = 1.0f - y * heightFactor;
    const float l = sx * sx + sy * sy;
    if (l > 1.0f) {
        const float norm = 1.0f / std::sqrt(l);
        return {sx * norm, sy * norm, 0.0f};
    }
    return {sx, sy, std::sqrt(1.0f - l)};
}

Quat4f ArcBall::Drag(float x, float y)
{
    end = MapToSphere(x, y);
    const Vector3f p = start.cross(end);
    if (p.length() > 1e-5f)
        return {p.x, p.y, p.z, start.dot(end)};
    return {};
}

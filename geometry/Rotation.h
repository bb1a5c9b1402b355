/*
 * Works out the 3 x 3 rotation matrix once in the constructor, so Apply needs no trigonometry for
 * each vector.
 */
#pragma once
#include <cmath>

#include "geometry/Vector3f.h"

// Right-handed rotation by an angle about an axis (Rodrigues' formula).
class Rotation {
public:
    Rotation(Vector3f axis, float angle)
    {
        // The formula needs a unit axis. The axis came by value, so the caller's stays unchanged.
        // The angle is in radians.
        axis.normalize();
        const float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
        const float x = axis.x, y = axis.y, z = axis.z;
        // For the z axis and a quarter turn c = 0, s = 1 and t = 1, so r[1][0] = 1 and (1, 0, 0)
        // turns to (0, 1, 0).
        r[0][0] = c + x * x * t;     r[0][1] = x * y * t - z * s; r[0][2] = x * z * t + y * s;
        r[1][0] = x * y * t + z * s; r[1][1] = c + y * y * t;     r[1][2] = y * z * t - x * s;
        r[2][0] = x * z * t - y * s; r[2][1] = y * z * t + x * s; r[2][2] = c + z * z * t;
    }

    Vector3f Apply(const Vector3f& v) const
    {
        return {r[0][0] * v.x + r[0][1] * v.y + r[0][2] * v.z,
                r[1][0] * v.x + r[1][1] * v.y + r[1][2] * v.z,
                r[2][0] * v.x + r[2][1] * v.y + r[2][2] * v.z};
    }

private:
    float r[3][3];
};

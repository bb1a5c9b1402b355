/*
 * Gives the mesh code its 3D float arithmetic for corners, normals and box bounds. Operators work
 * component by component without range or zero checks, and components start at zero, so an ASCII
 * facet whose normal cannot be parsed keeps (0, 0, 0).
 */
#pragma once
#include <cmath>

struct Vector3f {
    float x = 0, y = 0, z = 0;

    Vector3f() = default;
    Vector3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    // Any index other than 0 or 1 reaches z, so a wrong index goes unnoticed; AutoRotate passes 0
    // to 2.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    Vector3f operator+(const Vector3f& b) const { return {x + b.x, y + b.y, z + b.z}; }
    Vector3f operator-(const Vector3f& b) const { return {x - b.x, y - b.y, z - b.z}; }
    Vector3f operator-() const { return {-x, -y, -z}; }
    Vector3f operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3f operator/(float s) const { float r = 1.0f / s; return {x * r, y * r, z * r}; }
    Vector3f& operator+=(const Vector3f& b) { x += b.x; y += b.y; z += b.z; return *this; }
    Vector3f& operator-=(const Vector3f& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    Vector3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const Vector3f& b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(const Vector3f& b) const { return !(*this == b); }

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    float lengthSquared() const { return x * x + y * y + z * z; }
    // Scales to unit length and returns the old length; a zero vector stays zero.
    float normalize()
    {
        float len = length();
        // Components around 1e-23 or smaller square to zero in float, so such a vector counts as
        // zero and stays unscaled.
        if (len != 0.0f) { float r = 1.0f / len; x *= r; y *= r; z *= r; }
        return len;
    }
    Vector3f getNormalized() const { Vector3f v = *this; v.normalize(); return v; }
    float dot(const Vector3f& b) const { return x * b.x + y * b.y + z * b.z; }
    // Right-handed: (1, 0, 0) cross (0, 1, 0) is (0, 0, 1). For two triangle edges the length is
    // twice the area.
    Vector3f cross(const Vector3f& b) const
    {
        return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
    }
};

inline Vector3f operator*(float s, const Vector3f& v) { return v * s; }

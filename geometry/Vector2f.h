/*
 * Plain 2D float vector passed by value: the binary operators, getNormalized and the
 * perpendiculars return new vectors, while the compound assignments and normalize change the
 * object in place.
 */
#pragma once
#include <cmath>

struct Vector2f {
    float x = 0, y = 0;

    Vector2f() = default;
    Vector2f(float x_, float y_) : x(x_), y(y_) {}

    Vector2f operator+(const Vector2f& b) const { return {x + b.x, y + b.y}; }
    Vector2f operator-(const Vector2f& b) const { return {x - b.x, y - b.y}; }
    Vector2f operator-() const { return {-x, -y}; }
    Vector2f operator*(float s) const { return {x * s, y * s}; }
    // One division, then two multiplications, so the last bit can differ from dividing each
    // component. Dividing by 0 is not caught: (1, 0) / 0 gives (inf, NaN).
    Vector2f operator/(float s) const { float r = 1.0f / s; return {x * r, y * r}; }
    Vector2f& operator+=(const Vector2f& b) { x += b.x; y += b.y; return *this; }
    Vector2f& operator-=(const Vector2f& b) { x -= b.x; y -= b.y; return *this; }
    Vector2f& operator*=(float s) { x *= s; y *= s; return *this; }
    // Exact comparison without tolerance; a NaN component makes a vector unequal even to itself.
    bool operator==(const Vector2f& b) const { return x == b.x && y == b.y; }
    bool operator!=(const Vector2f& b) const { return !(*this == b); }

    float length() const { return std::sqrt(x * x + y * y); }
    float lengthSquared() const { return x * x + y * y; }
    // Scales to unit length and returns the old length; a zero vector stays zero.
    float normalize()
    {
        float len = length();
        if (len != 0.0f) { float r = 1.0f / len; x *= r; y *= r; }
        return len;
    }
    Vector2f getNormalized() const { Vector2f v = *this; v.normalize(); return v; }
    float dot(const Vector2f& b) const { return x * b.x + y * b.y; }
    // z of the 3D cross product: positive when b turns left of this.
    float cross(const Vector2f& b) const { return x * b.y - y * b.x; }
    // Quarter turn counterclockwise with y pointing up: (3, 4) becomes (-4, 3), and perpRight
    // gives (4, -3). The length is kept.
    Vector2f perpLeft() const { return {-y, x}; }
    Vector2f perpRight() const { return {y, -x}; }
};

inline Vector2f operator*(float s, const Vector2f& v) { return v * s; }

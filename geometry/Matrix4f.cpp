/*
 * Builds, multiplies and compares 4 x 4 matrices, using at() where row and column matter and raw
 * column-major indices elsewhere.
 */
#include "geometry/Matrix4f.h"

const Matrix4f Matrix4f::IDENTITY;

Matrix4f::Matrix4f()
{
    // Diagonal elements sit at 5 * row: 0, 5, 10 and 15.
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

Matrix4f::Matrix4f(float m00, float m01, float m02, float m03,
                   float m10, float m11, float m12, float m13,
                   float m20, float m21, float m22, float m23,
                   float m30, float m31, float m32, float m33)
{
    const float rows[16] = {m00, m01, m02, m03, m10, m11, m12, m13,
                            m20, m21, m22, m23, m30, m31, m32, m33};
    // For example m03, at rows[3], lands in m[12], the x translation.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            at(r, c) = rows[4 * r + c];
}

Matrix4f Matrix4f::operator*(const Matrix4f& b) const
{
    // The product applies b first, then this matrix; the separate result lets a = a * b read
    // unchanged operands.
    Matrix4f out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += at(r, k) * b.at(k, c);
            out.at(r, c) = sum;
        }
    return out;
}

Vector3f Matrix4f::TransformDirection(const Vector3f& d) const
{
    return {m[0] * d.x + m[4] * d.y + m[8] * d.z,
            m[1] * d.x + m[5] * d.y + m[9] * d.z,
            m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

bool Matrix4f::operator==(const Matrix4f& b) const
{
    // Exact, without tolerance: 0 equals -0, and a NaN element makes a matrix unequal even to
    // itself.
    for (int i = 0; i < 16; ++i)
        if (m[i] != b.m[i])
            return false;
    return true;
}

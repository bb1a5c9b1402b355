#pragma once
#include "geometry/Vector3f.h"

// 4 x 4 matrix stored column-major (element 4 * column + row), the layout
// OpenGL's matrix calls take directly. Elements 12, 13 and 14 are the translation.
struct Matrix4f {
    float m[16];

    Matrix4f();  // identity
    // Sixteen values given row by row; they are stored transposed.
    Matrix4f(float m00, float m01, float m02, float m03,
             float m10, float m11, float m12, float m13,
             float m20, float m21, float m22, float m23,
             float m30, float m31, float m32, float m33);

    static const Matrix4f IDENTITY;

    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }
    // Element at (row, column).
    float& at(int row, int column) { return m[4 * column + row]; }
    float at(int row, int column) const { return m[4 * column + row]; }

    Matrix4f operator*(const Matrix4f& b) const;
    // p' = (M (x, y, z, 1)).xyz / w, the division always done. Inline: the
    // cut transforms every corner of every triangle it visits.
    Vector3f operator*(const Vector3f& p) const
    {
        float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        Vector3f out(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                     m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                     m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
        return out / w;
    }
    // The z of M * p, computed exactly as operator* computes it (the same
    // products, sums and division), without the x and y.
    float TransformZ(const Vector3f& p) const
    {
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
        return z * (1.0f / w);
    }
    // The upper-left 3 x 3 block applied to d: a direction, no translation.
    Vector3f TransformDirection(const Vector3f& d) const;

    Vector3f getTranslation() const { return {m[12], m[13], m[14]}; }
    void setTranslation(const Vector3f& t) { m[12] = t.x; m[13] = t.y; m[14] = t.z; }
    bool operator==(const Matrix4f& b) const;
    bool operator!=(const Matrix4f& b) const { return !(*this == b); }
};

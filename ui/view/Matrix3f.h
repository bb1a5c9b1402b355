/*
 * Holds nine floats, the identity by default, with element access, the matrix product and
 * comparison.
 */
#pragma once

// 3 x 3 matrix stored column-major (element 3 * column + row), like Matrix4f.
struct Matrix3f {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    // Row 0, column 2 is m[6].
    float& at(int row, int column) { return m[3 * column + row]; }
    float at(int row, int column) const { return m[3 * column + row]; }

    Matrix3f operator*(const Matrix3f& b) const
    {
        Matrix3f r;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                float s = 0;
                for (int k = 0; k < 3; ++k)
                    s += at(row, k) * b.at(k, col);
                r.at(row, col) = s;
            }
        return r;
    }
    // Compares exactly, so any rounding difference makes two matrices unequal, and one holding a
    // NaN is unequal even to itself.
    bool operator==(const Matrix3f& b) const
    {
        for (int i = 0; i < 9; ++i)
            if (m[i] != b.m[i])
                return false;
        return true;
    }
};

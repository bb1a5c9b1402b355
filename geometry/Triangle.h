#pragma once
#include "geometry/Vector3f.h"

// One facet of a mesh. Corners are kept in file order; the winding and N agree
// for binary files (N is recomputed) and are whatever the file said for ASCII.
struct Triangle {
    // Axis class written by AutoRotate: 0 = normal along -x, 1 = +x, 2 = -y,
    // 3 = +y, 4 = -z, 5 = +z, 6 = none. Undefined until AutoRotate has run.
    int axis = 6;
    Vector3f V1, V2, V3;
    Vector3f N;

    Triangle() = default;
    Triangle(const Vector3f& n, const Vector3f& v1, const Vector3f& v2, const Vector3f& v3)
        : V1(v1), V2(v2), V3(v3), N(n) {}
};

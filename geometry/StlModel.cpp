#include "geometry/StlModel.h"

#include <cmath>

#include "geometry/Rotation.h"

void StlModel::Widen(const Vector3f& v)
{
    if (v.x < Min.x) Min.x = v.x;
    if (v.y < Min.y) Min.y = v.y;
    if (v.z < Min.z) Min.z = v.z;
    if (v.x > Max.x) Max.x = v.x;
    if (v.y > Max.y) Max.y = v.y;
    if (v.z > Max.z) Max.z = v.z;
}

void StlModel::RotateObject(Vector3f axis, float angle)
{
    const Rotation rotation(axis, angle);
    Min = Vector3f(1e8f, 1e8f, 1e8f);
    Max = Vector3f(-1e8f, -1e8f, -1e8f);
    for (Triangle& t : triangles) {
        t.N = rotation.Apply(t.N);
        t.V1 = rotation.Apply(t.V1);
        t.V2 = rotation.Apply(t.V2);
        t.V3 = rotation.Apply(t.V3);
        Widen(t.V1);
        Widen(t.V2);
        Widen(t.V3);
    }
}

void StlModel::MoveToOrigin()
{
    const Vector3f d = -Min;
    for (Triangle& t : triangles) {
        t.V1 += d;
        t.V2 += d;
        t.V3 += d;
    }
    Max += d;
    Min += d;
    Center = (Min + Max) / 2.0f;
}

void StlModel::AutoRotate()
{
    static const Vector3f kAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float sums[6] = {0, 0, 0, 0, 0, 0};

    for (Triangle& t : triangles) {
        t.axis = 6;
        for (int j = 0; j < 3; ++j) {
            if (t.N.cross(kAxes[j]).length() >= 0.1f)
                continue;
            t.axis = 2 * j + (t.N[j] > 0 ? 1 : 0);
            // Only faces on the outside of the box can carry the model.
            if (std::fabs(Min[j] - t.V1[j]) < 1.1f || std::fabs(Max[j] - t.V1[j]) < 1.1f)
                sums[t.axis] += (t.V2 - t.V1).cross(t.V3 - t.V1).length();
            else
                t.axis = 6;
            break;
        }
    }

    int chosen = -1;
    float best = 0;
    for (int c = 0; c < 6; ++c)
        if (sums[c] > best) {  // strictly greater: ties keep the lower class
            best = sums[c];
            chosen = c;
        }

    const float halfPi = static_cast<float>(M_PI / 2);
    switch (chosen) {
    case 0: RotateObject(Vector3f(0, -1, 0), halfPi); break;
    case 1: RotateObject(Vector3f(0, 1, 0), halfPi); break;
    case 2: RotateObject(Vector3f(1, 0, 0), halfPi); break;
    case 3: RotateObject(Vector3f(-1, 0, 0), halfPi); break;
    case 5: RotateObject(Vector3f(1, 0, 0), static_cast<float>(M_PI)); break;
    default: break;  // already lying on a -z face, or no flat face at all
    }
    MoveToOrigin();
}

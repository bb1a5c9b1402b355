#include "slicer/CalcCuttingPlane.h"

#include <utility>

#include "geometry/StlModel.h"
#include "slicer/CuttingPlane.h"
#include "slicer/TriangleCut.h"

void BeginCut(const StlModel& model, float z, CuttingPlane& plane, const Matrix4f& T)
{
    plane.Clear();
    plane.Z = z;
    Vector3f low = T * model.Min;
    Vector3f high = T * model.Max;
    plane.Min = Vector2f(low.x, low.y);
    plane.Max = Vector2f(high.x, high.y);
}

void CutTriangle(const Triangle& triangle, float z, const Matrix4f& T, CuttingPlane& plane)
{
    const Vector3f corner[3] = {T * triangle.V1, T * triangle.V2, T * triangle.V3};

    // Edges V1-V2, V2-V3, V3-V1: a triangle crosses z on none or on two of them.
    int start = -1, end = -1;
    bool found = false;
    for (int e = 0; e < 3; ++e) {
        const Vector3f& p = corner[e];
        const Vector3f& q = corner[(e + 1) % 3];
        if ((p.z >= z) == (q.z >= z)) continue;
        float t = (z - p.z) / (q.z - p.z);
        Vector3f cut = p + (q - p) * t;
        // The point is kept even if this triangle ends up giving no segment:
        // its neighbours will find it.
        int index = plane.AddVertex(Vector2f(cut.x, cut.y));
        if (e == 0) {
            start = index;
            found = true;
        } else if (e == 1) {
            (found ? end : start) = index;
        } else {
            end = index;
        }
    }
    if (start == -1 || end == -1 || start == end) return;

    // Point the segment so that the outside (where the facet normal points)
    // lies on its left. The normal is turned with the model so that a file
    // rotated about a vertical axis still gives clockwise outlines.
    Vector3f turned = T.TransformDirection(triangle.N);
    Vector2f n(turned.x, turned.y);
    n.normalize();
    Vector2f u = (plane.vertices[end] - plane.vertices[start]).perpLeft();
    u.normalize();
    if ((n - u).lengthSquared() > 0.2f) std::swap(start, end);

    plane.lines.push_back(Segment(start, end));
}

void CalcCuttingPlane(const StlModel& model, float z, CuttingPlane& plane, const Matrix4f& T)
{
    BeginCut(model, z, plane, T);
    for (const Triangle& triangle : model.triangles) CutTriangle(triangle, z, T, plane);
}

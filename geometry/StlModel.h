#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "geometry/Matrix4f.h"
#include "geometry/Triangle.h"
#include "geometry/Vector3f.h"

// The triangle mesh of one loaded model with its bounding box.
class StlModel {
public:
    std::vector<Triangle> triangles;
    Vector3f Min{0, 0, 0};
    Vector3f Max{200, 200, 200};
    Vector3f Center{100, 100, 100};

    // Reads a binary or ASCII STL file, lays it flat and moves it to the origin.
    bool Read(const std::string& filename, bool forceBinary = false);
    // Removes all triangles; the bounding box is left as it was.
    void Clear() { triangles.clear(); }
    // Turns the largest flat outer face downwards, then MoveToOrigin.
    void AutoRotate();
    // Rotates every triangle by angle (radians) about axis; recomputes Min and Max, keeps Center.
    void RotateObject(Vector3f axis, float angle);
    void MoveToOrigin();

private:
    // Fills the triangles from an open text file; returns true on error.
    bool ReadAscii(std::FILE* file);
    void ReadBinary(std::FILE* file);
    void Widen(const Vector3f& v);
};

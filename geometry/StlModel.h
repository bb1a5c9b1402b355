#pragma once
#include <cstdint>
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
    // Facets with a corner that is not a finite number (NaN, infinite, or
    // beyond the float range) are left out, with one line saying how many.
    bool Read(const std::string& filename, bool forceBinary = false);
    // Removes all triangles; the bounding box is left as it was.
    void Clear() { triangles.clear(); }
    // Turns the largest flat outer face downwards, then MoveToOrigin.
    void AutoRotate();
    // Rotates every triangle by angle (radians) about axis; recomputes Min and Max, keeps Center.
    void RotateObject(Vector3f axis, float angle);
    void MoveToOrigin();
    // Widens Min and Max to hold v.
    void Widen(const Vector3f& v);

private:
    // A facet whose normal lies along an axis (0, 1, 2 for x, y, z): one of
    // the few that laying flat needs to look at.
    struct AxisFacet {
        uint32_t index;
        uint8_t axis;
    };
    // The axis a normal lies along as laying flat judges it, or -1.
    static int NormalAxis(const Vector3f& n);
    // AutoRotate over the facets listed (all the facets with an axis normal,
    // in mesh order), or over all facets when there is no list.
    void LayFlat(const std::vector<AxisFacet>* axisFacets);

    // Fills the triangles from an open text file; returns true on error.
    bool ReadAscii(std::FILE* file);
    // Fills the triangles from an open binary file, and axisFacets with the
    // facets laying flat must look at; false when the list is not to be used.
    bool ReadBinary(std::FILE* file, std::vector<AxisFacet>& axisFacets);
    // One binary facet (50 bytes) into t, its corners widening the box;
    // false when a corner is not finite (the box is left as it was).
    bool DecodeFacet(const unsigned char* facet, Triangle& t);

    size_t m_nonFiniteFacets = 0;
};

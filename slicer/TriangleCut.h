#pragma once
#include "geometry/Matrix4f.h"
#include "geometry/Triangle.h"

class CuttingPlane;
class StlModel;

// The two halves of cutting a mesh at height z. Every cut, whether it walks
// all triangles or only those an index says span z, is BeginCut followed by
// CutTriangle for the triangles in mesh order; triangles that do not span z
// leave the plane untouched, so skipping them changes nothing.

// Clears plane and sets its Z and its Min and Max (the model's box corners
// through T, reduced to x and y).
void BeginCut(const StlModel& model, float z, CuttingPlane& plane, const Matrix4f& T);

// Adds the points where the triangle (transformed by T) crosses z to plane and,
// when they are two different vertices, the directed segment between them.
void CutTriangle(const Triangle& triangle, float z, const Matrix4f& T, CuttingPlane& plane);

// Whether a triangle whose corners lie between lowZ and highZ (after the
// transform) gives cut points at z. A corner exactly at z counts as above.
inline bool SpansHeight(float lowZ, float highZ, float z) { return lowZ < z && highZ >= z; }

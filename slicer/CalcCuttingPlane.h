#pragma once
#include "geometry/Matrix4f.h"

class CuttingPlane;
class StlModel;

// Cuts the mesh at height z (after transforming it by T) into plane's segments.
void CalcCuttingPlane(const StlModel& model, float z, CuttingPlane& plane, const Matrix4f& T);

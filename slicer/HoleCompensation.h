#pragma once

class CuttingPlane;

// Grows every hole of the linked plane (a ring that lies inside an odd number
// of the others) by distance; a negative distance shrinks them. Grown holes
// that meet are merged. A hole that a shrink would close keeps its size:
// a negative value narrows holes, it never fills them. Outlines are left
// exactly as they are, in their order; the changed holes follow them.
void CompensateHoles(CuttingPlane& plane, float distance);

#include "slicer/ShrinkDrawing.h"

// The head-less build has nothing to draw on.
void DrawShrunkRing(const std::vector<Vector2f>& /*ring*/, float /*z*/) {}

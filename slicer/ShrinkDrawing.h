#pragma once
#include <vector>

#include "geometry/Vector2f.h"

// Where ShrinkFast sends its rings when asked to draw them. The core library
// draws nothing; the layer preview of the window build shows them.
void DrawShrunkRing(const std::vector<Vector2f>& ring, float z);

#pragma once
#include <string>

#include "ui/draw/DrawList.h"
#include "ui/draw/SceneDrawing.h"

// The OpenGL half of the drawing library: draws what the builders made into
// the current context, one vertex-array call per batch. Each batch sets the
// switches it needs (lighting, depth test, culling, blending, polygon offset)
// and the drawing leaves lighting, blending and the offset off afterwards.
void RenderBatch(const DrawBatch& batch);
void RenderDrawList(const DrawList& list);
void RenderScene(const Scene& scene);

// Text at a point in the 8 x 13 bitmap font, in the current colour.
void DrawString(float x, float y, float z, const std::string& text);

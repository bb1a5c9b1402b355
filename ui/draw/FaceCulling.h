#pragma once
#include <cstdint>
#include <vector>

// Back faces left out before they reach OpenGL. A lit model is drawn twice a
// frame with back faces culled, and the driver transforms and lights every
// vertex before it finds that half the triangles face away. Here the same
// test OpenGL makes (the sign of the triangle's area in window coordinates,
// counter-clockwise in front) is made first, so only the rest is sent.
//
// A triangle is dropped only when it faces away by more than the rounding of
// its corners could ever hide: each corner may move by kWindowSlack pixels
// (float transforms, the rasteriser's sub-pixel snapping) and the area must
// stay negative. Triangles with a corner near or behind the camera, or far
// outside the window, are always kept and left to OpenGL's clipping. So the
// dropped triangles are ones OpenGL would cull itself, and the picture is the
// same.
constexpr double kWindowSlack = 1.0 / 64;

// `positions` holds x, y, z of each triangle's three corners in turn;
// `clipFromModel` is projection x model-view (column-major, as OpenGL keeps
// them) and width, height the viewport's size in pixels. Fills `indices` with
// the corners of every triangle that may face the camera, in drawing order.
void FrontFacingTriangles(const std::vector<float>& positions, const double clipFromModel[16], double width,
                          double height, std::vector<uint32_t>& indices);

#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/Vector3f.h"

// A picture as plain arrays, built without OpenGL and drawn by the GL half in
// one call per batch. Batches are drawn in order; each says which of the few
// GL switches the view's drawing uses it wants on.

struct RGBA {
    float r = 0, g = 0, b = 0, a = 1;
};

// The front-face material of lit batches.
struct Material {
    RGBA ambient{0, 0, 0, 1};
    RGBA diffuse{1, 1, 1, 1};
    RGBA specular{0, 0, 0, 1};
    RGBA emission{0, 0, 0, 1};
    float shininess = 0;
};

struct DrawBatch {
    enum Primitive { Points, Lines, Triangles };
    Primitive primitive = Lines;
    float size = 1;  // line width or point size
    bool lit = false;  // lighting with `material`; normals per vertex
    Material material;
    bool depthTest = false;
    bool cullBack = false;
    bool blend = false;          // source alpha, one minus source alpha
    bool polygonOffset = false;  // fill offset by `offset`
    float offset = 0;
    bool smoothPoints = false;

    std::vector<float> positions;  // x, y, z per vertex
    std::vector<float> colors;     // r, g, b, a per vertex; empty: `color` for all
    std::vector<float> normals;    // x, y, z per vertex, lit batches only
    RGBA color;

    size_t VertexCount() const { return positions.size() / 3; }
    bool Empty() const { return positions.empty(); }
    void Add(const Vector3f& p)
    {
        positions.push_back(p.x);
        positions.push_back(p.y);
        positions.push_back(p.z);
    }
    void Add(const Vector3f& p, const RGBA& c)
    {
        Add(p);
        colors.push_back(c.r);
        colors.push_back(c.g);
        colors.push_back(c.b);
        colors.push_back(c.a);
    }
    Vector3f Position(size_t i) const { return {positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]}; }
    RGBA Color(size_t i) const
    {
        if (colors.empty())
            return color;
        return {colors[4 * i], colors[4 * i + 1], colors[4 * i + 2], colors[4 * i + 3]};
    }
};

// Text at a point, drawn in the 8 x 13 bitmap font.
struct TextLabel {
    Vector3f at;
    std::string text;
    RGBA color;
};

struct DrawList {
    std::vector<DrawBatch> batches;
    std::vector<TextLabel> labels;
    // Non-zero for a drawing kept between frames (DrawCache numbers each one
    // it builds, never twice): the GL half keeps such a drawing's arrays in
    // buffer objects under this number instead of sending them every frame.
    uint64_t serial = 0;

    DrawBatch& Add(DrawBatch batch)
    {
        batches.push_back(std::move(batch));
        return batches.back();
    }
    size_t VertexCount() const;
};

// Line batches take loops as separate segments: a closed loop through
// `points` (at least two) becomes one segment per edge, the last edge back to
// the first point. Colours, when given, go with the points.
void AddLoop(DrawBatch& lines, const std::vector<Vector3f>& points, const std::vector<RGBA>& colors = {});
// The box from lo to hi: the rectangles at lo.z and hi.z and the four edges between.
void AddBox(DrawBatch& lines, const Vector3f& lo, const Vector3f& hi);
// That box alone, in red.
DrawList BoxDrawing(const Vector3f& lo, const Vector3f& hi);

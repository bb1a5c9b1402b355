#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/draw/DrawList.h"
#include "ui/draw/SceneDrawing.h"

// The OpenGL half of the drawing library: draws what the builders made into
// the current context, one vertex-array call per batch. Each batch sets the
// switches it needs (lighting, depth test, culling, blending, polygon offset)
// and the drawing leaves lighting, blending and the offset off afterwards.
void RenderBatch(const DrawBatch& batch);
void RenderDrawList(const DrawList& list);
// Every array sent from client memory at every call.
void RenderScene(const Scene& scene);

// The arrays of kept drawings (those with a serial) in buffer objects of one
// context, interleaved per batch, so a frame that draws them again sends no
// vertices: the driver copies client arrays at every draw call, a few
// megabytes a frame for a model and its program. Culled faces are sent
// without the triangles that face away (FaceCulling.h), and runs of batches
// that draw alike but for their colour in one call.
class GlBufferCache {
public:
    GlBufferCache() = default;
    GlBufferCache(const GlBufferCache&) = delete;
    GlBufferCache& operator=(const GlBufferCache&) = delete;

    // Draws a kept list from its buffer, filling the buffer on first use.
    void Render(const DrawList& list);
    // Ends a frame: deletes the buffers of drawings it did not draw. The
    // context must be current.
    void EndFrame();
    // The context is gone, and its buffer names with it.
    void Forget() { m_lists.clear(); }
    size_t Uploads() const { return m_uploads; }
    size_t Size() const { return m_lists.size(); }

private:
    // Consecutive batches that differ only in their one colour (a preview
    // alternates white rings and yellow infill, layer after layer) go out as
    // one call with a colour per vertex, in the same order.
    struct Group {
        size_t first = 0, end = 0;  // the batches [first, end)
        size_t vertices = 0;
        size_t offset = 0;  // bytes into the buffer
        int stride = 0;     // bytes per vertex
        int normal = -1, color = -1;  // bytes into a vertex, -1 when absent
    };
    struct Entry {
        unsigned buffer = 0;
        std::vector<Group> groups;
        bool used = true;
    };
    Entry Upload(const DrawList& list);

    std::unordered_map<uint64_t, Entry> m_lists;
    std::vector<uint32_t> m_indices;  // the faces of the batch being drawn
    size_t m_uploads = 0;
};

// The scene with kept drawings drawn from `buffers`; the rest as above. The
// same picture as RenderScene(scene).
void RenderScene(const Scene& scene, GlBufferCache& buffers);

// Text at a point in the 8 x 13 bitmap font, in the current colour.
void DrawString(float x, float y, float z, const std::string& text);

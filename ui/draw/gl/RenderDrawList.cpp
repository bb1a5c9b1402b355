/*
 * Draws DrawLists with OpenGL, either straight from memory or through vertex buffers kept between
 * frames. Begin sets the switches for a batch and End puts most of them back, so batches do not
 * depend on their neighbours. GlBufferCache uploads a list the first time its serial is seen,
 * packing neighbouring batches that draw alike into groups that take one call each. RenderScene
 * applies the item transforms and picks the path, and EndFrame frees the buffers that went unused.
 * All of it needs a current OpenGL context.
 */
#include "ui/draw/gl/RenderDrawList.h"

// Must come before the GL headers, as glext.h declares the prototypes of the buffer functions only
// when it is set.
#define GL_GLEXT_PROTOTYPES 1
#include <FL/gl.h>
#include <FL/glut.H>
#include <GL/glext.h>

#include <cstring>

#include "ui/draw/FaceCulling.h"

namespace {

void Switch(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

void SetMaterial(const Material& m)
{
    glMaterialfv(GL_FRONT, GL_AMBIENT, &m.ambient.r);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, &m.diffuse.r);
    glMaterialfv(GL_FRONT, GL_SPECULAR, &m.specular.r);
    glMaterialf(GL_FRONT, GL_SHININESS, m.shininess);
    glMaterialfv(GL_FRONT, GL_EMISSION, &m.emission.r);
}

GLenum ModeOf(DrawBatch::Primitive p)
{
    switch (p) {
    case DrawBatch::Points: return GL_POINTS;
    case DrawBatch::Triangles: return GL_TRIANGLES;
    case DrawBatch::Lines: break;
    }
    return GL_LINES;
}

// The switches a batch wants, before its arrays are drawn.
void Begin(const DrawBatch& b)
{
    Switch(GL_LIGHTING, b.lit);
    if (b.lit)
        SetMaterial(b.material);
    Switch(GL_DEPTH_TEST, b.depthTest);
    Switch(GL_CULL_FACE, b.cullBack);
    if (b.cullBack)
        glCullFace(GL_BACK);
    Switch(GL_BLEND, b.blend);
    if (b.blend)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Switch(GL_POLYGON_OFFSET_FILL, b.polygonOffset);
    if (b.polygonOffset)
        glPolygonOffset(b.offset, b.offset);
    // End does not turn this off again, so it holds for later points too.
    if (b.smoothPoints)
        glEnable(GL_POINT_SMOOTH);
    if (b.primitive == DrawBatch::Points)
        glPointSize(b.size);
    else
        glLineWidth(b.size);
    // After a draw with a colour array the current colour is undefined, so a batch with a single
    // colour sets it again.
    if (b.colors.empty())
        glColor4f(b.color.r, b.color.g, b.color.b, b.color.a);
}

// Draws the bound arrays (unless the caller did) and leaves the switches as
// every batch expects them.
void End(const DrawBatch& b, bool draw = true)
{
    if (draw)
        glDrawArrays(ModeOf(b.primitive), 0, GLsizei(b.VertexCount()));
    // An array left enabled would be read by the next draw, even if that batch has no such data.
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);

    // The depth test is missing from this list: it stays as the batch set it until the next Begin,
    // RenderLabels or the end of RenderItems.
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_CULL_FACE);
    glLineWidth(1);
    glPointSize(1);
}

void RenderLabels(const DrawList& list)
{
    glDisable(GL_DEPTH_TEST);
    for (const TextLabel& l : list.labels) {
        // glRasterPos takes over the colour current at that moment, and lights it if lighting is
        // on. So the colour is set first, and End has already switched lighting off.
        glColor4f(l.color.r, l.color.g, l.color.b, l.color.a);
        DrawString(l.at.x, l.at.y, l.at.z, l.text);
    }
}

// While a buffer is bound, OpenGL takes the pointer argument as a byte offset into it.
const void* At(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Where the current matrices put model coordinates: projection x model-view.
void ClipFromModel(double out[16], double& width, double& height)
{
    double modelview[16], projection[16];
    int viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            // OpenGL stores matrices by column: row r of column c is at 4 * c + r.
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += projection[4 * k + r] * modelview[4 * c + k];
            out[4 * c + r] = sum;
        }
    width = viewport[2];
    height = viewport[3];
}

// Faces culled by OpenGL, as the culling would leave them: the ones that may
// face the camera. Other batches draw every vertex.
bool CullsFaces(const DrawBatch& b)
{
    GLint front = GL_CCW;
    glGetIntegerv(GL_FRONT_FACE, &front);
    // With clockwise fronts the answer is no, and OpenGL does the culling itself.
    return b.primitive == DrawBatch::Triangles && b.cullBack && front == GL_CCW;
}

}  // namespace

void RenderBatch(const DrawBatch& b)
{
    if (b.Empty())
        return;
    Begin(b);
    glEnableClientState(GL_VERTEX_ARRAY);
    // This is an address in memory, so no array buffer may be bound here; Upload and Render unbind
    // theirs for that reason.
    glVertexPointer(3, GL_FLOAT, 0, b.positions.data());
    if (!b.colors.empty()) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, b.colors.data());
    }
    if (!b.normals.empty()) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, b.normals.data());
    }
    End(b);
}

void DrawString(float x, float y, float z, const std::string& text)
{
    // If this position is clipped, OpenGL drops the whole string.
    glRasterPos3f(x, y, z);
    for (char c : text)
        glutBitmapCharacter(GLUT_BITMAP_8_BY_13, c);
}

void RenderDrawList(const DrawList& list)
{
    for (const DrawBatch& b : list.batches)
        RenderBatch(b);
    RenderLabels(list);
}

namespace {

// True when b, drawn right after a, gives the same picture as part of one
// call with a: the same primitive, size and switches, unlit, no normals.
// Only the colour may differ.
bool DrawsAlike(const DrawBatch& a, const DrawBatch& b)
{
    return a.primitive == b.primitive && a.size == b.size && !a.lit && !b.lit && a.normals.empty() &&
           b.normals.empty() && a.depthTest == b.depthTest && a.cullBack == b.cullBack && a.blend == b.blend &&
           a.polygonOffset == b.polygonOffset && a.offset == b.offset && a.smoothPoints == b.smoothPoints;
}

}  // namespace

GlBufferCache::Entry GlBufferCache::Upload(const DrawList& list)
{
    Entry e;
    const std::vector<DrawBatch>& batches = list.batches;
    size_t bytes = 0;
    for (size_t k = 0; k < batches.size();) {
        if (batches[k].Empty()) {
            ++k;
            continue;
        }
        Group g;
        g.first = k;
        g.end = k + 1;
        // A group grows while batches match its first one. Empty batches may join whatever their
        // switches, since they add no vertices.
        while (g.end < batches.size() && (batches[g.end].Empty() || DrawsAlike(batches[k], batches[g.end])))
            ++g.end;
        for (size_t j = g.first; j < g.end; ++j)
            g.vertices += batches[j].VertexCount();
        const DrawBatch& b = batches[k];
        g.offset = bytes;
        g.stride = 3 * 4;
        if (!b.normals.empty()) {
            g.normal = g.stride;
            g.stride += 3 * 4;
        }
        // Merged batches may differ in colour, and one call has a single current colour, so they
        // store it per vertex.
        if (!b.colors.empty() || g.end - g.first > 1) {
            g.color = g.stride;
            g.stride += 4 * 4;
        }
        bytes += g.vertices * size_t(g.stride);
        e.groups.push_back(g);
        k = g.end;
    }
    std::vector<char> data(bytes);
    for (const Group& g : e.groups) {
        char* out = data.data() + g.offset;
        for (size_t j = g.first; j < g.end; ++j) {
            const DrawBatch& b = batches[j];
            // The write position runs on from batch to batch, so the group lies in one piece and a
            // single call can draw it.
            for (size_t i = 0; i < b.VertexCount(); ++i, out += g.stride) {
                std::memcpy(out, &b.positions[3 * i], 3 * 4);
                if (g.normal >= 0)
                    std::memcpy(out + g.normal, &b.normals[3 * i], 3 * 4);
                if (g.color >= 0) {
                    const RGBA c = b.Color(i);
                    const float rgba[4] = {c.r, c.g, c.b, c.a};
                    std::memcpy(out + g.color, rgba, 4 * 4);
                }
            }
        }
    }
    glGenBuffers(1, &e.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, e.buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ++m_uploads;
    return e;
}

void GlBufferCache::Render(const DrawList& list)
{
    // The serial stands for the contents: a list changed under the same serial would still be
    // drawn from the old buffer.
    auto found = m_lists.find(list.serial);
    if (found == m_lists.end())
        found = m_lists.emplace(list.serial, Upload(list)).first;
    Entry& e = found->second;
    e.used = true;
    glBindBuffer(GL_ARRAY_BUFFER, e.buffer);
    for (const Group& g : e.groups) {
        const DrawBatch& b = list.batches[g.first];
        Begin(b);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, g.stride, At(g.offset));
        if (g.normal >= 0) {
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(GL_FLOAT, g.stride, At(g.offset + size_t(g.normal)));
        }
        if (g.color >= 0) {
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(4, GL_FLOAT, g.stride, At(g.offset + size_t(g.color)));
        }
        // The indices count the vertices of one batch, so they fit the buffer only when the group
        // is that batch alone. They are worked out again for each draw because they depend on the
        // current matrices.
        if (g.end - g.first == 1 && CullsFaces(b)) {
            double clip[16], width, height;
            ClipFromModel(clip, width, height);
            FrontFacingTriangles(b.positions, clip, width, height, m_indices);
            glDrawElements(GL_TRIANGLES, GLsizei(m_indices.size()), GL_UNSIGNED_INT, m_indices.data());
        } else {
            // Starts at 0, since the pointers above already include the group's offset.
            glDrawArrays(ModeOf(b.primitive), 0, GLsizei(g.vertices));
        }
        End(b, false);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    RenderLabels(list);
}

void GlBufferCache::EndFrame()
{
    // Deletes the buffers not drawn since the last call and clears the marks of the rest. Call it
    // once a frame, after drawing: a second call straight after would find no marks and delete
    // them all.
    for (auto it = m_lists.begin(); it != m_lists.end();) {
        if (!it->second.used) {
            glDeleteBuffers(1, &it->second.buffer);
            it = m_lists.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

namespace {

template <class DrawListFn>
void RenderItems(const Scene& scene, DrawListFn&& draw)
{
    for (const Scene::Item& item : scene.items) {
        glPushMatrix();
        // Multiplies onto the caller's matrix, so the model-view matrix must be selected and
        // already hold the camera. Push and pop keep one item's transform from reaching the next.
        glMultMatrixf(item.transform.m);
        draw(*item.list);
        glPopMatrix();
    }
    glDisable(GL_DEPTH_TEST);
}

}  // namespace

void RenderScene(const Scene& scene)
{
    RenderItems(scene, [](const DrawList& list) { RenderDrawList(list); });
}

void RenderScene(const Scene& scene, GlBufferCache& buffers)
{
    RenderItems(scene, [&](const DrawList& list) {
        // Lists with serial 0 would all share one buffer in the cache, so they are drawn from
        // memory.
        if (list.serial != 0)
            buffers.Render(list);
        else
            RenderDrawList(list);
    });
}

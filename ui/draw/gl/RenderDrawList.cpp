#include "ui/draw/gl/RenderDrawList.h"

#include <FL/gl.h>
#include <FL/glut.H>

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

}  // namespace

void RenderBatch(const DrawBatch& b)
{
    if (b.Empty())
        return;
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
    if (b.smoothPoints)
        glEnable(GL_POINT_SMOOTH);
    if (b.primitive == DrawBatch::Points)
        glPointSize(b.size);
    else
        glLineWidth(b.size);

    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, b.positions.data());
    if (b.colors.empty()) {
        glColor4f(b.color.r, b.color.g, b.color.b, b.color.a);
    } else {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, b.colors.data());
    }
    if (!b.normals.empty()) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, b.normals.data());
    }
    glDrawArrays(ModeOf(b.primitive), 0, GLsizei(b.VertexCount()));
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);

    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_CULL_FACE);
    glLineWidth(1);
    glPointSize(1);
}

void DrawString(float x, float y, float z, const std::string& text)
{
    glRasterPos3f(x, y, z);
    for (char c : text)
        glutBitmapCharacter(GLUT_BITMAP_8_BY_13, c);
}

void RenderDrawList(const DrawList& list)
{
    for (const DrawBatch& b : list.batches)
        RenderBatch(b);
    glDisable(GL_DEPTH_TEST);
    for (const TextLabel& l : list.labels) {
        glColor4f(l.color.r, l.color.g, l.color.b, l.color.a);
        DrawString(l.at.x, l.at.y, l.at.z, l.text);
    }
}

void RenderScene(const Scene& scene)
{
    for (const Scene::Item& item : scene.items) {
        glPushMatrix();
        glMultMatrixf(item.transform.m);
        RenderDrawList(*item.list);
        glPopMatrix();
    }
    glDisable(GL_DEPTH_TEST);
}

#include "ui/view/ModelViewController.h"

#include <FL/Fl.H>
#include <FL/gl.h>
#include <GL/glu.h>

#include <array>
#include <malloc.h>


namespace {

void ApplyLight(const LightRecord& l)
{
    const GLenum id = GL_LIGHT0 + GLenum(l.number);
    glLightfv(id, GL_AMBIENT, l.ambient);
    glLightfv(id, GL_DIFFUSE, l.diffuse);
    glLightfv(id, GL_SPECULAR, l.specular);
    glLightfv(id, GL_POSITION, l.position);
    glLightfv(id, GL_SPOT_DIRECTION, l.spotDirection);
    glLightf(id, GL_SPOT_EXPONENT, l.spotExponent);
    glLightf(id, GL_CONSTANT_ATTENUATION, l.constantAttenuation);
    glLightf(id, GL_LINEAR_ATTENUATION, l.linearAttenuation);
    glLightf(id, GL_QUADRATIC_ATTENUATION, l.quadraticAttenuation);
    if (l.enabled)
        glEnable(id);
    else
        glDisable(id);
}

// A software OpenGL driver bins every frame's primitives into tens of
// megabytes it frees when the frame is drawn. The C library hands freed memory
// at the top of the heap back to the system, so the next frame faults every
// page in and has it zeroed again: a third of the drawing thread's time for a
// big program. Keeping a few hundred megabytes of freed memory for reuse, and
// serving large blocks from the heap rather than from fresh mappings, ends
// that; it changes nothing else.
void KeepFreedMemoryForTheNextFrame()
{
#ifdef __GLIBC__
    static const bool once = [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        return true;
    }();
    (void)once;
#endif
}

}  // namespace

ModelViewController::ModelViewController(AppController& app)
    : Fl_Gl_Window(10, 25, ViewState::kStartWidth, ViewState::kStartHeight, "An instace of ModelViewController"),
      m_app(app)
{
    mode(FL_RGB | FL_DOUBLE | FL_DEPTH);
    KeepFreedMemoryForTheNextFrame();
}

ModelViewController::~ModelViewController() = default;

void ModelViewController::SetHost(ViewHost* host)
{
    m_host = host;
    if (m_host)
        m_host->InstallTreeCallback();
}

void ModelViewController::ApplyLights() const
{
    for (const LightRecord& l : lights)
        ApplyLight(l);
}

void ModelViewController::InitGL()
{
    glLoadIdentity();
    glViewport(0, 0, w(), h());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, double(w()) / double(h()), 1.0, 1000000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    view.arcball.SetBounds(float(w()), float(h()));
    view.heightPixels = float(h());

    // Lights are reset at every (re)initialisation, fixed to the camera (the
    // model-view matrix is the identity here), and then switched as the
    // window's light buttons show, so the picture never contradicts them.
    std::array<bool, kLightCount> on{};
    for (int n = 0; n < kLightCount; ++n)
        on[n] = m_host ? m_host->LightButtonOn(n) : (n == 0 || n == 3);
    lights = InitialLights(on);
    glEnable(GL_LIGHTING);
    ApplyLights();
    glDisable(GL_LIGHTING);
    // Models read from ASCII files carry normals of any length.
    glEnable(GL_NORMALIZE);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

void ModelViewController::draw()
{
    // A new context (the first frame, or shown again after a hide) has none
    // of the buffers of the last one.
    if (!context_valid())
        m_buffers.Forget();
    if (!valid())
        InitGL();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const ProcessController& process = m_app.process;
    const Vector3f centre = process.Center;
    const Vector3f offset = ViewPrintOffset(DrawSettings(process));
    glLoadIdentity();
    glTranslatef(0, 0, -2.0f * process.Zoom);
    glMultMatrixf(view.ViewTransform.m);
    glTranslatef(-(centre.x + offset.x), -(centre.y + offset.y), -centre.z);

    glPushMatrix();
    glColor3f(0.75f, 0.75f, 1.0f);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    // The file of the first selected tree item is drawn highlighted.
    const std::vector<ItemId>& selection = m_app.selection;
    const RFO_File* selected = selection.empty() ? nullptr : process.rfo.FindFile(selection.front());
    const Scene& scene = m_drawer.Build(process, selected);
    RenderFrame(scene);
    glPopMatrix();
    glFlush();
    ++m_frames;

    if (m_drawer.ProgramChanged() && m_host)
        m_host->ShowLengthText(process.gcode.LengthText(process.GCodeDrawStart, process.GCodeDrawEnd));
}

void ModelViewController::RenderFrame(const Scene& scene)
{
    RenderScene(scene, m_buffers);
    m_buffers.EndFrame();
}

ViewEvent ToViewEvent(int event)
{
    ViewEvent e;
    e.x = Fl::event_x();
    e.y = Fl::event_y();
    e.button = Fl::event_button();
    e.dy = Fl::event_dy();
    switch (event) {
    case FL_PUSH: e.kind = ViewEvent::Push; break;
    case FL_DRAG: e.kind = ViewEvent::Drag; break;
    case FL_RELEASE: e.kind = ViewEvent::Release; break;
    case FL_MOUSEWHEEL: e.kind = ViewEvent::Wheel; break;
    case FL_KEYBOARD: e.kind = ViewEvent::Key; break;
    case FL_SHORTCUT: e.kind = ViewEvent::Shortcut; break;
    case FL_FOCUS: e.kind = ViewEvent::Focus; break;
    case FL_UNFOCUS: e.kind = ViewEvent::Unfocus; break;
    default: e.kind = ViewEvent::Other; break;
    }
    return e;
}

int ModelViewController::handle(int event)
{
    bool changed = false;
    const EventResult r = view.Handle(ToViewEvent(event), m_app.process.Zoom, m_app.process.Center, changed);
    if (changed)
        redraw();
    if (r == EventResult::NotMine)
        return Fl_Gl_Window::handle(event);
    return int(r);
}

void ModelViewController::resize(int x, int y, int w, int h)
{
    if (w != this->w() || h != this->h())
        valid(0);
    Fl_Gl_Window::resize(x, y, w, h);
}

void ModelViewController::EnableLight(int n, bool on)
{
    if (n < 0 || n >= kLightCount)
        return;
    lights[n].enabled = on;
    if (shown() && context()) {
        make_current();
        if (on)
            glEnable(GL_LIGHT0 + GLenum(n));
        else
            glDisable(GL_LIGHT0 + GLenum(n));
    }
    redraw();
}

void ModelViewController::ShowFrom(ViewPreset preset)
{
    view.SetRotation(ViewState::PresetRotation(preset));
    redraw();
}

void ModelViewController::ResetView()
{
    ProcessController& process = m_app.process;
    Vector3f low = process.Min, high = process.Max;
    Vector3f shift(0, 0, 0);
    const bool project = high.x >= low.x && high.y >= low.y && high.z >= low.z && !process.rfo.objects.empty();
    if (!project) {
        // The program's moves are where the head goes, margin included; with
        // no program either, the bed.
        low = process.gcode.Min;
        high = process.gcode.Max;
        if (!(high.x >= low.x && high.y >= low.y && high.z >= low.z)) {
            low = Vector3f(0, 0, 0);
            high = Vector3f(process.m_fVolume.x, process.m_fVolume.y, 0);  // the bed
        }
        shift = ViewPrintOffset(DrawSettings(process));
    }
    if (high.x >= low.x && high.y >= low.y && high.z >= low.z) {
        process.Center = (low + high) * 0.5f - shift;
        process.Zoom = ViewState::FitZoom(high - low, h() > 0 ? float(w()) / float(h()) : 1.0f);
    }
    view.SetRotation(ViewState::PresetRotation(ViewPreset::Iso));
    redraw();
}

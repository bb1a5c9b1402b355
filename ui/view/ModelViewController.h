#pragma once
#include <FL/Fl_Gl_Window.H>

#include "app/AppController.h"
#include "ui/draw/SceneDrawing.h"
#include "ui/draw/gl/RenderDrawList.h"
#include "ui/view/Lights.h"
#include "ui/view/ViewHost.h"
#include "ui/view/ViewState.h"

// The 3D view of the main window: the OpenGL window that shows the bed, the
// application's project, layer preview and program, turned with the left
// button (arcball), panned with the middle one and zoomed with the right one
// or the wheel. It draws what the application holds; it is not the
// application.
//
// Interface for the window that embeds it:
//   ModelViewController(app)         built at 10, 25, 700 x 805 as every view
//                                    is; the window places it with resize().
//   SetHost(ViewHost*)               the window's light buttons, selected tree
//                                    file and length text; installs the tree
//                                    callback. May stay null (tests).
//   EnableLight(n, on)               the "Enable light n" buttons' callback.
//   redraw()                         after any change of settings or project.
//   view                             the view state.
class ModelViewController : public Fl_Gl_Window {
public:
    explicit ModelViewController(AppController& app);
    ~ModelViewController() override;

    void SetHost(ViewHost* host);
    ViewHost* Host() const { return m_host; }

    void draw() override;
    int handle(int event) override;
    void resize(int x, int y, int w, int h) override;

    // The application whose project and program the view draws.
    AppController& App() const { return m_app; }

    // Switches light n (0 to 3) and redraws.
    void EnableLight(int n, bool on);

    // "Top", "Front", "Iso": turns the view, centre and distance kept.
    void ShowFrom(ViewPreset preset);
    // "Reset view": from the front left and above, the project (or, without
    // one, the program) filling the view.
    void ResetView();

    ViewState view;
    Lights lights = InitialLights();

    // The drawings of the last frame, for the length text and the tests.
    const SceneDrawer& Drawer() const { return m_drawer; }
    // Frames drawn since the view was made.
    size_t FramesDrawn() const { return m_frames; }

protected:
    // Draws the frame's scene in the current context. The view keeps its
    // drawings' arrays in buffer objects; a subclass may draw the same scene
    // another way (the benchmark and the tests compare against drawing every
    // array from client memory).
    virtual void RenderFrame(const Scene& scene);

private:
    void InitGL();
    void ApplyLights() const;

    AppController& m_app;
    ViewHost* m_host = nullptr;
    SceneDrawer m_drawer;
    GlBufferCache m_buffers;  // the kept drawings' arrays in this context
    size_t m_frames = 0;
};

// The toolkit's event as the view state takes it.
ViewEvent ToViewEvent(int event);

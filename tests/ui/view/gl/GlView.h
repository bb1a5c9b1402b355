#pragma once
#include <FL/Fl.H>
#include <FL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "PngWriter.h"
#include "app/AppController.h"
#include "ui/view/ModelViewController.h"

struct Pixel {
    int r, g, b;
    bool Near(int R, int G, int B, int tolerance = 2) const
    {
        return std::abs(r - R) <= tolerance && std::abs(g - G) <= tolerance && std::abs(b - B) <= tolerance;
    }
};

// An application of the view's own, made before the view that draws it.
struct OwnApplication {
    AppController application;
};

// The view as the window shows it, drawing an application of its own, with
// each frame read back from the GL buffer before it is swapped, and the
// matrices that placed the bed.
class CapturingView : private OwnApplication, public ModelViewController {
public:
    CapturingView() : ModelViewController(application) {}

    std::vector<uint8_t> pixels;  // RGB, bottom row first, as GL reads them
    double modelview[16] = {}, projection[16] = {};
    int viewport[4] = {};
    bool lightOn[4] = {};

    void draw() override
    {
        ModelViewController::draw();
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (int n = 0; n < 4; ++n)
            lightOn[n] = glIsEnabled(GL_LIGHT0 + n);
        pixels.assign(size_t(w()) * h() * 3, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, w(), h(), GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    }

    // Shows the view if needed and waits for one new frame.
    bool DrawFrame()
    {
        if (!shown())
            show();
        const size_t before = FramesDrawn();
        redraw();
        for (int tries = 0; tries < 200 && FramesDrawn() == before; ++tries)
            Fl::wait(0.02);
        return FramesDrawn() > before;
    }

    // x, y in window pixels from the top left.
    Pixel At(int x, int y) const
    {
        const size_t at = (size_t(h() - 1 - y) * w() + x) * 3;
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }
    // Where a bed point lands, in window pixels from the top left.
    bool Project(double x, double y, double z, int& px, int& py) const;
    size_t Count(int red, int green, int blue, int tolerance = 2) const
    {
        size_t n = 0;
        for (int y = 0; y < h(); ++y)
            for (int x = 0; x < w(); ++x)
                n += At(x, y).Near(red, green, blue, tolerance);
        return n;
    }
    // Saves the last frame as artifacts/<name>.png beside the test program.
    void Save(const std::string& name) const;
};

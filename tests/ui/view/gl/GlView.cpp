/*
 * Turns bed points into window pixels with the matrices kept by the last draw, and writes that
 * frame's pixels as a PNG. Both flip y, because GL counts rows from the bottom.
 */
#include "GlView.h"

#include <GL/glu.h>
#include <sys/stat.h>

bool CapturingView::Project(double x, double y, double z, int& px, int& py) const
{
    double wx, wy, wz;
    if (gluProject(x, y, z, modelview, projection, viewport, &wx, &wy, &wz) != GL_TRUE)
        return false;
    px = int(wx);
    // In a window 300 high, GL row 0 becomes 299.
    py = h() - 1 - int(wy);
    return px >= 0 && py >= 0 && px < w() && py < h();
}

void CapturingView::Save(const std::string& name) const
{
    mkdir("artifacts", 0755);
    std::vector<uint8_t> top(pixels.size());
    const size_t row = size_t(w()) * 3;
    for (int y = 0; y < h(); ++y)
        std::copy(pixels.begin() + long(y * row), pixels.begin() + long((y + 1) * row),
                  top.begin() + long((h() - 1 - y) * row));
    WritePng("artifacts/" + name + ".png", w(), h(), top);
}

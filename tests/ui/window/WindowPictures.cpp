/*
 * Renders a widget into an image surface, repacks the pixels as three bytes each and, for a
 * window, writes them to a PNG; an empty vector carries a failed drawing from the first step to
 * the second.
 */
#include "WindowPictures.h"

#include <FL/Fl.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

#include <sys/stat.h>

#include <vector>

#include "PngWriter.h"

std::vector<uint8_t> DrawOffScreen(Fl_Widget& widget)
{
    Fl::flush();
    Fl_Image_Surface surface(widget.w(), widget.h());
    surface.set_current();
    fl_color(FL_BACKGROUND_COLOR);
    fl_rectf(0, 0, widget.w(), widget.h());
    surface.draw(&widget, 0, 0);
    Fl_RGB_Image* image = surface.image();
    // Done ahead of both returns, since later drawing would otherwise still go to the surface.
    Fl_Display_Device::display_device()->set_current();
    std::vector<uint8_t> rgb;
    if (image == nullptr || image->d() < 3 || image->w() != widget.w() || image->h() != widget.h()) {
        delete image;
        return rgb;
    }
    const unsigned char* data = reinterpret_cast<const unsigned char*>(image->data()[0]);
    rgb.resize(size_t(image->w()) * image->h() * 3);
    // With a depth of 4 the fourth byte is dropped: pixel 2 is read from byte 8 on and written
    // from byte 6 on.
    for (size_t i = 0, n = size_t(image->w()) * image->h(); i < n; ++i)
        for (int c = 0; c < 3; ++c)
            rgb[i * 3 + c] = data[i * image->d() + c];
    delete image;
    return rgb;
}

bool SaveWindowPicture(Fl_Window& window, const std::string& name)
{
    const std::vector<uint8_t> rgb = DrawOffScreen(window);
    if (rgb.empty())
        return false;
    mkdir("artifacts", 0755);
    return WritePng("artifacts/" + name + ".png", window.w(), window.h(), rgb);
}

#include "WindowPictures.h"

#include <FL/Fl.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

#include <sys/stat.h>

#include <vector>

#include "PngWriter.h"

bool SaveWindowPicture(Fl_Window& window, const std::string& name)
{
    Fl::flush();
    Fl_Image_Surface surface(window.w(), window.h());
    surface.set_current();
    fl_color(FL_BACKGROUND_COLOR);
    fl_rectf(0, 0, window.w(), window.h());
    surface.draw(&window, 0, 0);
    Fl_RGB_Image* image = surface.image();
    Fl_Display_Device::display_device()->set_current();
    if (image == nullptr || image->d() < 3)
        return false;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(image->data()[0]);
    std::vector<uint8_t> rgb(size_t(image->w()) * image->h() * 3);
    for (size_t i = 0, n = size_t(image->w()) * image->h(); i < n; ++i)
        for (int c = 0; c < 3; ++c)
            rgb[i * 3 + c] = data[i * image->d() + c];
    const int w = image->w(), h = image->h();
    delete image;
    mkdir("artifacts", 0755);
    return WritePng("artifacts/" + name + ".png", w, h, rgb);
}

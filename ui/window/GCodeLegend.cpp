/*
 * Draws a one-line colour key for the program drawing; draw() reads the settings through the
 * reference kept by the constructor, so a redraw picks up changed colours, and the settings must
 * outlive the widget.
 */
#include "ui/window/GCodeLegend.h"

#include <FL/fl_draw.H>

#include "geometry/Color.h"

GCodeLegend::GCodeLegend(int x, int y, int w, int h, const Settings& settings)
    : Fl_Widget(x, y, w, h), m_settings(settings)
{
}

void GCodeLegend::draw()
{
    const Settings& s = m_settings;
    auto toFl = [](const RGBColor& c) {
        // Clamps first, since converting a float outside the byte's range is undefined; 0.5 gives
        // 127.5 + 0.5 = 128.
        auto byte = [](float v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 1 ? 255 : v * 255.0f + 0.5f); };
        return fl_rgb_color(byte(c.r), byte(c.g), byte(c.b));
    };
    const struct {
        Fl_Color colour;
        const char* name;
        bool travel;
    } entries[] = {
        {toFl(HSVtoRGB(s.GCodeExtrudeHue, s.GCodeExtrudeSat, s.GCodeExtrudeVal)), "Extruding", false},
        {toFl(HSVtoRGB(s.GCodeMoveHue, s.GCodeMoveSat, s.GCodeMoveVal)), "Travel", true},
        {fl_rgb_color(191, 0, 0), "Rapid", true},
    };
    fl_push_clip(x(), y(), w(), h());
    fl_color(parent() ? parent()->color() : FL_BACKGROUND_COLOR);
    fl_rectf(x(), y(), w(), h());
    fl_font(FL_HELVETICA, 11);
    int at = x() + 2;
    for (const auto& e : entries) {
        fl_color(e.colour);
        fl_rectf(at, y() + (h() - 6) / 2, 16, 6);
        // Hidden kinds are greyed out in the legend too.
        fl_color(e.travel && !s.ShowTravelMoves ? FL_INACTIVE_COLOR : FL_FOREGROUND_COLOR);
        fl_draw(e.name, at + 20, y() + h() / 2 + 4);
        // A name 50 pixels wide moves the next swatch 20 + 50 + 10 = 80 pixels right.
        at += 20 + static_cast<int>(fl_width(e.name)) + 10;
    }
    fl_pop_clip();
}

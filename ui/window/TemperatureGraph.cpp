/*
 * Draws a temperature history as four lines over a scale that adapts to the hottest value. Top
 * picks the end of the scale, YOf uses it to turn a temperature into a pixel row, and draw uses
 * both for grid and lines. The history is held by reference, so it must outlive the widget, and
 * `now` has to be moved forward from outside, as draw reads no clock.
 */
#include "ui/window/TemperatureGraph.h"

#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr int kLeft = 30;    // room for the scale
constexpr int kLegend = 14;  // the legend's line at the top
}  // namespace

TemperatureGraph::TemperatureGraph(int x, int y, int w, int h, const TemperatureHistory& history)
    : Fl_Widget(x, y, w, h), m_history(history)
{
    box(FL_DOWN_BOX);
    color(FL_WHITE);
}

float TemperatureGraph::Top() const
{
    // The scale reaches a little above the hottest value, 50 degrees at least.
    float top = 50;
    for (const TemperatureHistory::Sample& s : m_history.Samples())
        for (float v : {s.extruder, s.extruderTarget, s.bed, s.bedTarget})
            if (std::isfinite(v))
                top = std::max(top, v);
    // Adds a fifth of a step before rounding up to the next 50: 185 gives 3.7 + 0.2, so 200, while
    // 195 gives 3.9 + 0.2, so 250. With nothing hotter than 50 the scale ends at 100.
    return std::ceil(top / 50.0f + 0.2f) * 50.0f;
}

// 0 lands on the plot's bottom and Top() just under the legend; pixel rows grow downwards, hence
// the subtraction.
int TemperatureGraph::YOf(float temperature) const
{
    const int plotTop = y() + kLegend + 4, plotBottom = y() + h() - 4;
    return plotBottom - static_cast<int>(std::lround((plotBottom - plotTop) * temperature / Top()));
}

void TemperatureGraph::draw()
{
    draw_box();
    const int plotLeft = x() + kLeft, plotRight = x() + w() - 4;
    const int plotBottom = y() + h() - 4;
    fl_push_clip(x() + 2, y() + 2, w() - 4, h() - 4);
    fl_font(FL_HELVETICA, 10);
    // The scale: a grey line and a number every 50 degrees.
    const float top = Top();
    // Past 200 the lines thin out: a scale to 250 gets 0, 100 and 200.
    const float step = top > 200 ? 100.0f : 50.0f;
    for (float t = 0; t <= top; t += step) {
        const int ly = YOf(t);
        fl_color(fl_rgb_color(225, 225, 225));
        fl_line(plotLeft, ly, plotRight, ly);
        char label[16];
        std::snprintf(label, sizeof label, "%.0f", double(t));
        fl_color(FL_DARK3);
        fl_draw(label, x() + 3, ly + 4);
    }
    // The lines: a value against time, dashed for the targets.
    const double right = now, left = now - TemperatureHistory::kSpanSeconds;
    auto xOf = [&](double time) {
        return plotLeft + static_cast<int>(std::lround((plotRight - plotLeft) * (time - left) / (right - left)));
    };
    // A sample that is too old or not finite ends the current line, and the next good one begins a
    // new line, so a gap stays open instead of being bridged.
    auto series = [&](float TemperatureHistory::Sample::*field, Fl_Color colour, bool dashed) {
        fl_color(colour);
        fl_line_style(dashed ? FL_DASH : FL_SOLID, dashed ? 1 : 2);
        bool drawing = false;
        for (const TemperatureHistory::Sample& s : m_history.Samples()) {
            const float v = s.*field;
            if (s.time < left || !std::isfinite(v)) {
                if (drawing)
                    fl_end_line();
                drawing = false;
                continue;
            }
            if (!drawing)
                fl_begin_line();
            drawing = true;
            fl_vertex(xOf(s.time), YOf(v));
        }
        if (drawing)
            fl_end_line();
        fl_line_style(0);
    };
    // Targets go first, so the measured lines lie on top of them.
    series(&TemperatureHistory::Sample::extruderTarget, fl_darker(kExtruder), true);
    series(&TemperatureHistory::Sample::bedTarget, fl_darker(kBed), true);
    series(&TemperatureHistory::Sample::extruder, kExtruder, false);
    series(&TemperatureHistory::Sample::bed, kBed, false);
    // The legend.
    const int ly = y() + 4 + kLegend / 2;
    int lx = plotLeft;
    for (auto [colour, name] : {std::pair<Fl_Color, const char*>{kExtruder, "Extruder"}, {kBed, "Bed"},
                                {FL_DARK3, "- - target"}}) {
        fl_color(colour);
        fl_rectf(lx, ly - 2, 12, 4);
        fl_color(FL_BLACK);
        fl_draw(name, lx + 16, ly + 4);
        lx += 22 + static_cast<int>(fl_width(name)) + 10;
    }
    fl_color(FL_DARK3);
    // Fixed text: it has to change along with kSpanSeconds.
    fl_draw("10 min", plotLeft, plotBottom - 2);
    fl_pop_clip();
}

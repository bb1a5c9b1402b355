#pragma once
#include <FL/Fl_Widget.H>

#include "app/PrintMonitor.h"

// The last ten minutes of extruder and bed temperatures, each with its target
// as a dashed line, newest at the right edge.
class TemperatureGraph : public Fl_Widget {
public:
    TemperatureGraph(int x, int y, int w, int h, const TemperatureHistory& history);
    void draw() override;
    // The time at the right edge; the graph moves on with it.
    double now = 0;

    // Colours of the four lines, for the legend and the tests.
    static constexpr Fl_Color kExtruder = FL_RED;
    static constexpr Fl_Color kBed = FL_BLUE;
    // Where a temperature lands, in the widget's pixels.
    int YOf(float temperature) const;
    float Top() const;

private:
    const TemperatureHistory& m_history;
};

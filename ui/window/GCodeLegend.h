#pragma once
#include <FL/Fl_Widget.H>

#include "process/Settings.h"

// What the program drawing's colours mean, in the colours the settings give
// them now: extruding moves, travel moves, rapid moves.
class GCodeLegend : public Fl_Widget {
public:
    GCodeLegend(int x, int y, int w, int h, const Settings& settings);
    void draw() override;

private:
    const Settings& m_settings;
};

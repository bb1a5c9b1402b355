#pragma once
#include <FL/Fl_Window.H>

#include <cstdint>
#include <string>
#include <vector>

// Draws the whole window, the 3D view included, off the screen and saves it
// as artifacts/<name>.png beside the test program; false when nothing could
// be drawn or written. The window must be shown.
bool SaveWindowPicture(Fl_Window& window, const std::string& name);

// One widget drawn off the screen (so no other window can cover it): RGB
// rows, top first, of the widget's size.
std::vector<uint8_t> DrawOffScreen(Fl_Widget& widget);

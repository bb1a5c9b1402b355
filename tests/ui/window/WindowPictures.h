#pragma once
#include <FL/Fl_Window.H>

#include <string>

// Draws the whole window, the 3D view included, off the screen and saves it
// as artifacts/<name>.png beside the test program; false when nothing could
// be drawn or written. The window must be shown.
bool SaveWindowPicture(Fl_Window& window, const std::string& name);

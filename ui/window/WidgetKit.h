#pragma once
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/Fl_Value_Input.H>
#include <FL/Fl_Value_Slider.H>

// Small builders for the window's controls, so each tab reads as the list of its
// controls. Placement comes from a Column that stacks rows downwards.

struct Rect {
    int x, y, w, h;
};

// Stacks rows of controls from a top-left corner; labels drawn above a control
// take `above` pixels of the row.
class Column {
public:
    Column(int x, int y, int w) : m_x(x), m_y(y), m_w(w) {}
    Rect Row(int h, int above = 0, int indent = 0, int width = 0);
    // Several controls side by side in one row.
    Rect Cell(int index, int count, int h, int above = 0);
    void Advance(int h) { m_y += h; }
    int y() const { return m_y; }
    int x() const { return m_x; }
    int w() const { return m_w; }

private:
    int m_x, m_y, m_w;
    int m_cellRowTop = -1;
};

constexpr int kRowGap = 4;
constexpr int kLabelAbove = 16;

// A framed group with its caption inside at the top left. Its rows go into the
// inner column; EndGroup closes it, fixes its height to hold them and moves
// the outer column below it.
struct GroupBox {
    Fl_Group* group;
    Column inner;
};
GroupBox BeginGroup(Column& outer, const char* label);
void EndGroup(Column& outer, GroupBox& box);

Fl_Button* MakeButton(const Rect& r, const char* label);
Fl_Light_Button* MakeLightButton(const Rect& r, const char* label, bool on);
Fl_Return_Button* MakeReturnButton(const Rect& r, const char* label);
// Horizontal, value shown, label above left.
Fl_Value_Slider* MakeValueSlider(const Rect& r, const char* label, double min, double max, double step, double value);
// Horizontal, no value shown, label above left.
Fl_Slider* MakeSlider(const Rect& r, const char* label, double min, double max, double step, double value);
// Label on the left.
Fl_Value_Input* MakeValueInput(const Rect& r, const char* label, double min, double max, double step, double value);
Fl_Input* MakeInput(const Rect& r, const char* label);
Fl_Output* MakeOutput(const Rect& r, const char* label);
Fl_Input_Choice* MakePortChoice(const Rect& r, const char* label);
// A caption: a narrow box-less text display whose label, drawn to its right,
// is the text.
Fl_Text_Display* MakeCaption(const Rect& r, const char* text);
// A text editor with a buffer of its own.
Fl_Text_Editor* MakeEditor(const Rect& r, const char* label);
// A page of the main tab set: its controls are laid out for 575 x 805 from
// the page's top left, and it scrolls when the window leaves it less.
Fl_Scroll* MakeTabPage(const char* label);

#include "ui/window/WidgetKit.h"

#include <FL/Fl_Text_Buffer.H>

#include "ui/window/WindowLayout.h"

// In a column at y 20, Row(25, 16) returns y 36 and moves the next row to 20 + 16 + 25 + 4 = 65. A
// width of 0 means the rest of the column after the indent.
Rect Column::Row(int h, int above, int indent, int width)
{
    // Ends a row of cells, so a later Cell starts a new one whatever its index.
    m_cellRowTop = -1;
    const Rect r{m_x + indent, m_y + above, width > 0 ? width : m_w - indent, h};
    m_y += above + h + kRowGap;
    return r;
}

Rect Column::Cell(int index, int count, int h, int above)
{
    // The first cell fixes the row's top and height; the others reuse the top and do not advance,
    // so they should be no taller.
    if (index == 0 || m_cellRowTop < 0) {
        m_cellRowTop = m_y;
        m_y += above + h + kRowGap;
    }
    const int gap = 6;
    // For width 200 and three cells this is (200 - 12) / 3 = 62, at offsets 0, 68 and 136; the
    // leftover 2 pixels stay free on the right.
    const int w = (m_w - gap * (count - 1)) / count;
    return Rect{m_x + index * (w + gap), m_cellRowTop + above, w, h};
}

GroupBox BeginGroup(Column& outer, const char* label)
{
    // The constructor opens the group, so widgets made from here on become its children until
    // end(). The height of 20 is provisional.
    Fl_Group* group = new Fl_Group(outer.x(), outer.y(), outer.w(), 20, label);
    group->box(FL_ENGRAVED_FRAME);
    group->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
    group->labelfont(FL_HELVETICA_BOLD);
    const int top = label != nullptr && *label != 0 ? 20 : 6;
    return GroupBox{group, Column(outer.x() + 8, outer.y() + top, outer.w() - 16)};
}

// Must follow each BeginGroup: the outer column does not move before this, so rows taken from it
// earlier would lie under the frame.
void EndGroup(Column& outer, GroupBox& box)
{
    Fl_Group* group = box.group;
    group->end();
    // A labelled group with one row of 25 has its inner column at 20 + 25 + 4 = 49, which makes it
    // 53 high.
    const int height = box.inner.y() - group->y() + 4;
    // Children keep their places while the frame takes its final height.
    group->resizable(nullptr);
    group->resize(group->x(), group->y(), group->w(), height);
    // Takes the present layout as the starting point for later resizes.
    group->init_sizes();
    outer.Advance(height + kRowGap);
}

Fl_Button* MakeButton(const Rect& r, const char* label)
{
    return new Fl_Button(r.x, r.y, r.w, r.h, label);
}

Fl_Light_Button* MakeLightButton(const Rect& r, const char* label, bool on)
{
    Fl_Light_Button* b = new Fl_Light_Button(r.x, r.y, r.w, r.h, label);
    b->value(on ? 1 : 0);
    return b;
}

Fl_Return_Button* MakeReturnButton(const Rect& r, const char* label)
{
    return new Fl_Return_Button(r.x, r.y, r.w, r.h, label);
}

namespace {
template <class Valuator>
Valuator* Ranged(Valuator* v, double min, double max, double step, double value)
{
    // value() does not clamp to the bounds, so callers must pass a start value inside them.
    v->bounds(min, max);
    v->step(step);
    v->value(value);
    return v;
}
}  // namespace

Fl_Value_Slider* MakeValueSlider(const Rect& r, const char* label, double min, double max, double step, double value)
{
    Fl_Value_Slider* s = new Fl_Value_Slider(r.x, r.y, r.w, r.h, label);
    s->type(FL_HOR_NICE_SLIDER);
    s->align(FL_ALIGN_TOP_LEFT);
    return Ranged(s, min, max, step, value);
}

Fl_Slider* MakeSlider(const Rect& r, const char* label, double min, double max, double step, double value)
{
    Fl_Slider* s = new Fl_Slider(r.x, r.y, r.w, r.h, label);
    s->type(FL_HOR_NICE_SLIDER);
    s->align(FL_ALIGN_TOP_LEFT);
    return Ranged(s, min, max, step, value);
}

Fl_Value_Input* MakeValueInput(const Rect& r, const char* label, double min, double max, double step, double value)
{
    return Ranged(new Fl_Value_Input(r.x, r.y, r.w, r.h, label), min, max, step, value);
}

Fl_Input* MakeInput(const Rect& r, const char* label)
{
    return new Fl_Input(r.x, r.y, r.w, r.h, label);
}

Fl_Output* MakeOutput(const Rect& r, const char* label)
{
    return new Fl_Output(r.x, r.y, r.w, r.h, label);
}

Fl_Input_Choice* MakePortChoice(const Rect& r, const char* label)
{
    Fl_Input_Choice* c = new Fl_Input_Choice(r.x, r.y, r.w, r.h, label);
    // Every keystroke is a new port name, not only the finished one.
    c->when(FL_WHEN_CHANGED);
    c->input()->when(FL_WHEN_CHANGED);
    return c;
}

Fl_Text_Display* MakeCaption(const Rect& r, const char* text)
{
    // The rectangle's width is ignored: the box is 1 pixel wide and the text runs on to its right.
    Fl_Text_Display* d = new Fl_Text_Display(r.x, r.y, 1, r.h, text);
    d->box(FL_NO_BOX);
    d->align(FL_ALIGN_RIGHT);
    d->scrollbar_width(0);
    d->clear_visible_focus();
    return d;
}

Fl_Text_Editor* MakeEditor(const Rect& r, const char* label)
{
    Fl_Text_Editor* e = new Fl_Text_Editor(r.x, r.y, r.w, r.h, label);
    // FLTK does not delete the buffer with the editor.
    e->buffer(new Fl_Text_Buffer());
    e->align(FL_ALIGN_TOP_LEFT);
    return e;
}

Fl_Scroll* MakeTabPage(const char* label)
{
    Fl_Scroll* page = new Fl_Scroll(710, 25, WindowLayout::kTabsWidth, WindowLayout::kTabContentHeight, label);
    page->type(Fl_Scroll::VERTICAL);
    return page;
}

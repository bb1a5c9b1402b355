// The window at the screen sizes makers use: no control lies on another or
// sticks out of its frame, whatever can be scrolled to is inside the
// window, and a picture of each size is kept in artifacts/.
#include "WindowFixture.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Tabs.H>
#include <FL/fl_draw.H>

#include <sstream>
#include <typeinfo>

#include "WindowPictures.h"
#include "ui/window/WindowLayout.h"

namespace {

struct Area {
    int x, y, w, h;
    bool Meets(const Area& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
    bool Within(const Area& o) const { return x >= o.x && y >= o.y && x + w <= o.x + o.w && y + h <= o.y + o.h; }
    bool Empty() const { return w <= 0 || h <= 0; }
};
Area AreaOf(const Fl_Widget* w) { return {w->x(), w->y(), w->w(), w->h()}; }

std::string Name(const Fl_Widget* w)
{
    std::ostringstream out;
    out << typeid(*w).name() << " \"" << (w->label() ? w->label() : "") << "\" at " << w->x() << "," << w->y() << " "
        << w->w() << "x" << w->h();
    return out.str();
}

// Where a label drawn outside its widget goes; empty for labels inside.
Area LabelArea(const Fl_Widget* w)
{
    const Fl_Align a = w->align();
    // A window's label is its title, never drawn beside it.
    if (w->label() == nullptr || *w->label() == 0 || (a & FL_ALIGN_INSIDE) || const_cast<Fl_Widget*>(w)->as_window() != nullptr)
        return {0, 0, 0, 0};
    fl_font(w->labelfont(), w->labelsize());
    int lw = 0, lh = 0;
    fl_measure(w->label(), lw, lh, 0);
    if (a & FL_ALIGN_TOP)
        return {(a & FL_ALIGN_LEFT) ? w->x() : w->x() + (w->w() - lw) / 2, w->y() - lh, lw, lh};
    if (a & FL_ALIGN_BOTTOM)
        return {(a & FL_ALIGN_LEFT) ? w->x() : w->x() + (w->w() - lw) / 2, w->y() + w->h(), lw, lh};
    if (a & FL_ALIGN_LEFT)
        return {w->x() - lw - 2, w->y() + (w->h() - lh) / 2, lw, lh};
    if (a & FL_ALIGN_RIGHT)
        return {w->x() + w->w() + 2, w->y() + (w->h() - lh) / 2, lw, lh};
    return {0, 0, 0, 0};
}

// The groups the window is made of; a compound widget (an editor, a list, a
// port field) is one control, looked at from outside.
bool IsLayoutGroup(const Fl_Widget* w)
{
    const std::type_info& t = typeid(*w);
    return t == typeid(Fl_Group) || t == typeid(Fl_Scroll) || t == typeid(Fl_Tabs);
}

class LayoutCheck {
public:
    std::vector<std::string> faults;

    void Group(Fl_Group* group, const std::string& where)
    {
        const bool scroll = typeid(*group) == typeid(Fl_Scroll);
        const bool tabs = typeid(*group) == typeid(Fl_Tabs);
        Area frame = AreaOf(group);
        if (group->as_window() != nullptr)
            frame = {0, 0, group->w(), group->h()};
        std::vector<Fl_Widget*> shown;
        for (int i = 0; i < group->children(); ++i)
            if (group->child(i)->visible())
                shown.push_back(group->child(i));
        if (scroll) {
            // Laid out in the page's own coordinates; the page scrolls up and
            // down only, so every control must fit between its sides, clear
            // of the scroll bar when that shows.
            Fl_Scroll* page = static_cast<Fl_Scroll*>(group);
            const int barWidth = page->scrollbar.visible() ? page->scrollbar.w() : 0;
            int top = frame.y, bottom = frame.y;
            for (Fl_Widget* w : shown) {
                if (w == &page->scrollbar || w == &page->hscrollbar)
                    continue;
                const Area a = AreaOf(w);
                top = std::min(top, a.y);
                bottom = std::max(bottom, a.y + a.h);
                if (a.x < frame.x || a.x + a.w > frame.x + frame.w - barWidth)
                    faults.push_back(where + ": " + Name(w) + " is wider than its page");
            }
            if ((bottom > frame.y + frame.h || top < frame.y) && !page->scrollbar.visible())
                faults.push_back(where + ": controls below the page and no scroll bar to reach them");
        }
        // A framed group's caption sits inside its top edge.
        Area caption{0, 0, 0, 0};
        if (!tabs && !scroll && group->label() && *group->label() && (group->align() & FL_ALIGN_INSIDE) &&
            group->parent() != nullptr && typeid(*group->parent()) != typeid(Fl_Tabs)) {
            fl_font(group->labelfont(), group->labelsize());
            int lw = 0, lh = 0;
            fl_measure(group->label(), lw, lh, 0);
            caption = {group->x() + 2, group->y() + 2, lw + 4, lh};
        }
        for (size_t i = 0; i < shown.size(); ++i) {
            Fl_Widget* a = shown[i];
            const Area area = AreaOf(a);
            const Area label = LabelArea(a);
            // A button's own text fits on it (a light button's light takes its left).
            if (auto* button = dynamic_cast<Fl_Button*>(a); button && button->label() && *button->label()) {
                fl_font(button->labelfont(), button->labelsize());
                int lw = 0, lh = 0;
                fl_measure(button->label(), lw, lh, 0);
                const int room = button->w() - (dynamic_cast<Fl_Light_Button*>(button) ? 20 : 4);
                if (lw > room)
                    faults.push_back(where + ": the text of " + Name(a) + " is cut (" + std::to_string(lw) +
                                     " pixels on " + std::to_string(room) + ")");
            }
            if (!scroll && !area.Within(frame))
                faults.push_back(where + ": " + Name(a) + " sticks out of " + Name(group));
            if (!scroll && !label.Empty() && !tabs && !label.Within(frame))
                faults.push_back(where + ": the label of " + Name(a) + " sticks out of " + Name(group));
            if (!caption.Empty() && (area.Meets(caption) || (!label.Empty() && label.Meets(caption))))
                faults.push_back(where + ": " + Name(a) + " lies on the caption of " + Name(group));
            for (size_t j = i + 1; j < shown.size() && !tabs; ++j) {
                Fl_Widget* b = shown[j];
                const Area other = AreaOf(b), otherLabel = LabelArea(b);
                if (area.Meets(other))
                    faults.push_back(where + ": " + Name(a) + " and " + Name(b) + " overlap");
                else if ((!label.Empty() && (label.Meets(other) || (!otherLabel.Empty() && label.Meets(otherLabel)))) ||
                         (!otherLabel.Empty() && otherLabel.Meets(area)))
                    faults.push_back(where + ": the labels of " + Name(a) + " and " + Name(b) + " meet them");
            }
            if (IsLayoutGroup(a))
                Group(static_cast<Fl_Group*>(a), where + " / " + (a->label() ? a->label() : "group"));
        }
    }
};

// Every page of a tab set, and of the tab sets inside it, in turn.
void EachPage(Fl_Tabs* tabs, const std::function<void(const std::string&)>& look, const std::string& where = "")
{
    Fl_Widget* before = tabs->value();
    for (int i = 0; i < tabs->children(); ++i) {
        Fl_Group* page = static_cast<Fl_Group*>(tabs->child(i));
        tabs->value(page);
        const std::string name = where + page->label();
        std::vector<Fl_Tabs*> inner;
        for (int k = 0; k < page->children(); ++k)
            if (typeid(*page->child(k)) == typeid(Fl_Tabs))
                inner.push_back(static_cast<Fl_Tabs*>(page->child(k)));
        if (inner.empty())
            look(name);
        for (Fl_Tabs* t : inner)
            EachPage(t, look, name + " / ");
    }
    tabs->value(before);
}

class LayoutTest : public WindowTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

}  // namespace

TEST_P(LayoutTest, NothingOverlapsAndEverythingIsInReach)
{
    const auto [width, height] = GetParam();
    w().Show();
    w().window->resize(0, 0, width, height);
    ASSERT_EQ(w().window->w(), width);
    ASSERT_EQ(w().window->h(), height);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);

    LayoutCheck check;
    EachPage(w().tabs, [&](const std::string& page) {
        // The scroll bars follow the page's contents when it is drawn.
        Turn(2);
        Fl::flush();
        LayoutCheck pageCheck;
        pageCheck.Group(w().window, size + " " + page);
        check.faults.insert(check.faults.end(), pageCheck.faults.begin(), pageCheck.faults.end());
    });
    for (const std::string& fault : check.faults)
        ADD_FAILURE() << fault;

    // The parts of the window itself: the view beside the tabs, the status
    // line the whole width below both.
    EXPECT_GE(w().view->w(), 400) << size;
    EXPECT_LE(w().view->x() + w().view->w(), w().tabs->x());
    EXPECT_GE(w().statusLine->y(), w().view->y() + w().view->h());
    EXPECT_GE(w().statusLine->y(), w().tabs->y() + w().tabs->h());
    EXPECT_GE(w().statusLine->w(), width - 20);

    // A tall window gives the editors and logs its extra height.
    if (height > 900) {
        EXPECT_GT(w().resultEditor->h(), 805 - 100) << size;
    }

    w().tabs->value(w().printOptionsTab);
    EXPECT_TRUE(SaveWindowPicture(*w().window, "layout-" + size + "-print-options"));
    w().tabs->value(w().displayTab);
    EXPECT_TRUE(SaveWindowPicture(*w().window, "layout-" + size + "-display-options"));
    w().tabs->value(w().printTab);
    EXPECT_TRUE(SaveWindowPicture(*w().window, "layout-" + size + "-print"));
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, LayoutTest,
                         ::testing::Values(std::make_pair(WindowLayout::kMinWidth, WindowLayout::kMinHeight),
                                           std::make_pair(1280, 720), std::make_pair(1366, 768),
                                           std::make_pair(1920, 1080)),
                         [](const auto& param) {
                             return std::to_string(param.param.first) + "x" + std::to_string(param.param.second);
                         });

// The printer headers come before the toolkit's, whose X11 macros clash with their names.
#include "ui/window/WindowController.h"
#include "ui/window/WindowLayout.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Tabs.H>

#include <algorithm>

#include "ui/window/MainWindow.h"

using namespace WindowLayout;

MainFrame::MainFrame(MainWindow& owner, int w, int h, const char* title)
    : Fl_Double_Window(w, h, title), m_owner(owner)
{
}

void MainFrame::resize(int x, int y, int w, int h)
{
    const bool sized = w != this->w() || h != this->h();
    // No resizable child: the base moves the window and leaves the children alone.
    Fl_Double_Window::resize(x, y, w, h);
    if (sized)
        m_owner.LayOut();
}

namespace {

// A widget that grows with its tab when the tab is taller than its contents.
void Stretch(Fl_Widget* widget, int naturalHeight, int extra)
{
    if (widget != nullptr)
        widget->resize(widget->x(), widget->y(), widget->w(), naturalHeight + std::max(0, extra));
}

}  // namespace

void MainWindow::LayOut()
{
    const int W = window->w();
    const int H = window->h();
    const int tabsX = W - kMargin - kTabsWidth;
    const int bottom = H - kStatusHeight - 4;  // above the status line
    const int tabsH = std::max(60, bottom - 5);
    const int viewW = std::max(50, tabsX - kLayerColumnWidth - kMargin);
    const int viewH = std::max(50, bottom - kTop);

    progress->resize(kMargin, 5, viewW + kLayerColumnWidth, 15);
    view->resize(kMargin, kTop, viewW, viewH);
    LayOutLayerColumn(kMargin + viewW, kTop, kLayerColumnWidth, viewH);
    statusLine->resize(kMargin, H - kStatusHeight - 2, W - 2 * kMargin, kStatusHeight);
    ShowStatus(statusText);

    tabs->resize(tabsX, 5, kTabsWidth, tabsH);
    const int pageH = tabsH - 20;
    const int extra = pageH - kTabContentHeight;
    for (int i = 0; i < tabs->children(); ++i) {
        Fl_Widget* page = tabs->child(i);
        page->resize(tabsX, 25, kTabsWidth, pageH);
    }
    // What grows with a tall window: the editors, the logs and the tree.
    for (const Stretchy& s : m_stretchy)
        Stretch(s.widget, s.naturalHeight, extra);
    window->redraw();
}

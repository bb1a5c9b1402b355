#pragma once
#include <FL/Fl_Double_Window.H>

class MainWindow;

// Where the main window's parts go at a given size. The view takes what the
// tab set, the layer column and the status line leave; the tab set keeps its
// width and every tab scrolls when the window is shorter than its controls,
// so nothing is squeezed onto anything else.
namespace WindowLayout {
// The tab contents are laid out for this width and height (below the tab headers).
constexpr int kTabContentWidth = 575;
constexpr int kTabContentHeight = 805;
// The tab set is one scroll bar wider than its contents.
constexpr int kTabsWidth = kTabContentWidth + 17;
constexpr int kLayerColumnWidth = 70;
constexpr int kStatusHeight = 22;
constexpr int kMargin = 10;
constexpr int kTop = 25;  // below the progress bar
// The size the window is built at: the view 700 x 805 beside the whole tab contents.
constexpr int kWidth = kMargin + 700 + kLayerColumnWidth + kTabsWidth + kMargin;
constexpr int kHeight = kTop + 805 + kStatusHeight + 4;
// Below this the view would be too small to work with.
constexpr int kMinWidth = 1100;
constexpr int kMinHeight = 560;
}  // namespace WindowLayout

// The main window: instead of scaling every child with the window, it puts
// them where WindowLayout says (MainWindow::LayOut).
class MainFrame : public Fl_Double_Window {
public:
    MainFrame(MainWindow& owner, int w, int h, const char* title);
    void resize(int x, int y, int w, int h) override;

private:
    MainWindow& m_owner;
};

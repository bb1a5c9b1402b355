#pragma once
#include <string>

#include "ui/view/ModelViewController.h"

class MainWindow;

// The view and controller as the main window uses it: the conversion reads the
// start, layer and end texts from their editors, and the "Result" text is the
// editor's.
class WindowController : public ModelViewController {
public:
    explicit WindowController(MainWindow& window);

    std::string StartText() const override;
    std::string LayerText() const override;
    std::string EndText() const override;

private:
    MainWindow& m_window;
};

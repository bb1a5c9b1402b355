#pragma once
#include <memory>
#include <string>

#include "printer/PrinterControl.h"
#include "printer/RepRapSerial.h"
#include "ui/view/ModelViewController.h"
#include "ui/window/ToolkitSeams.h"

class MainWindow;
class PrinterUI;

// The view and controller as the main window uses it: the conversion reads the
// start, layer and end texts from their editors, the "Result" text is the
// editor's, and it holds the printer connection with its controls.
class WindowController : public ModelViewController {
public:
    WindowController(MainWindow& window, PrinterUI& printerUI);
    ~WindowController() override;

    std::string StartText() const override;
    std::string LayerText() const override;
    std::string EndText() const override;

    ToolkitTimers timers;
    RepRapSerial serial;
    PrinterControl printer;

private:
    MainWindow& m_window;
};

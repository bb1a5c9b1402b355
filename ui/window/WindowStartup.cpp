// The printer headers come before the toolkit's, whose X11 macros clash with their names.
#include "ui/window/WindowController.h"
#include "ui/window/WindowStartup.h"

#include <FL/Fl.H>
#include <FL/Fl_Tabs.H>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/Alerts.h"
#include "common/RegularFile.h"
#include "ui/window/MainWindow.h"
#include "ui/window/PrinterPanel.h"
#include "ui/window/ToolkitSeams.h"

namespace {

constexpr double kTickSeconds = 0.25;

void TickAgain(void* data)
{
    static_cast<MainWindow*>(data)->Tick();
    Fl::repeat_timeout(kTickSeconds, &TickAgain, data);
}

}  // namespace

void MainWindow::Init()
{
    // The ports first: loading the settings keeps a port name only when it is known.
    app->Printer().ProbeSerialPorts();
    app->Init();
    CopySettingsToGUI();
    Fl::add_timeout(kTickSeconds, &TickAgain, this);
}

void MainWindow::Tick()
{
    // Probed while nothing is connected, so the "Simple" tab's list is as
    // current as the dialog's.
    if (!app->Serial().IsConnected() && !app->Serial().IsConnecting()) {
        if (probeTicks % 4 == 0)
            app->Printer().ProbeSerialPorts();
        ++probeTicks;
    }
    // The progress area's clock and graph move on while the tab is shown.
    if (tabs->value() == printTab) {
        printerPanel->ShowPrintProgress();
        printTab->redraw();
    }
}

std::vector<std::string> ReadCommandLineFiles(MainWindow& window, const CommandLineOptions& options)
{
    // An argument like an option is read only when a file has that name;
    // otherwise the window says it did not understand it.
    std::vector<std::string> problems = options.problems;
    for (const std::string& file : options.files) {
        const bool stray = std::find(options.stray_options.begin(), options.stray_options.end(), file) !=
                           options.stray_options.end();
        if (!stray) {
            window.ReadStl(file);
        } else if (RegularFileProblem(file).empty()) {
            problems.erase(std::remove(problems.begin(), problems.end(), StrayOptionProblem(file)), problems.end());
            window.ReadStl(file);
        }
    }
    return problems;
}

int RunWindow(const CommandLineOptions& options)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == 0) {
        std::fprintf(stderr, "corvane: no display to show the window on; run it head-less with -t\n");
        return 1;
    }
    // The printer's I/O thread wakes the loop; that needs the toolkit's lock set up.
    Fl::lock();
    FltkFileChooser chooser;
    DialogAlerts alerts;
    MainWindow window(chooser, alerts);
    window.Init();
    const std::vector<std::string> problems = ReadCommandLineFiles(window, options);
    Fl::visual(FL_DOUBLE | FL_RGB);
    Fl::scheme("plastic");
    window.Show();
    window.CopyTextsToGUI();
    window.CopySettingsToGUI();
    window.RedrawView();
    if (!problems.empty()) {
        std::string text;
        for (const std::string& problem : problems)
            text += (text.empty() ? "" : "\n") + problem;
        window.Alert(text);
    }
    const int result = Fl::run();

    Fl::remove_timeout(&TickAgain, &window);
    return result;
}

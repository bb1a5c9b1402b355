// The window's own costs, each against a baseline measured in the same run:
//  - start to the first full frame of the window with the largest shared model,
//    against reading that model alone;
//  - reading a 1,000,000-line GCode file into the shown "Result" editor,
//    against parsing the same file into a plain text;
//  - a 100,000-line print to a firmware that answers at once, through the
//    shown, idle window, against the same print without a window;
//  - converting the armadillo with "Convert to GCode" in the shown window,
//    against the same conversion by the controller without a window.
// Needs a display (run it under xvfb-run).
#include "ui/window/WindowController.h"

#include "BenchPrinting.h"

#include <FL/Fl.H>
#include <FL/Fl_Tabs.H>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "BenchTiming.h"
#include "app/AppController.h"
#include "common/TextBuffer.h"
#include "gcode/GCode.h"
#include "geometry/StlModel.h"
#include "ui/window/FileChooser.h"
#include "ui/window/MainWindow.h"
#include "ui/window/WidgetKit.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

class NoChooser : public FileChooser {
public:
    std::string Choose(const std::string&, const std::string&, const std::string&, Mode) override { return {}; }
};

// A bench has nobody to close a dialog: its alerts go to standard error.
class StderrAlerts : public AlertSink {
public:
    void Alert(const std::string& message) override { std::fprintf(stderr, "%s\n", message.c_str()); }
} alerts;

// Lines per second of a print through the window's connection, its main loop
// idle meanwhile (the log lines still reach the shown lists).
double WindowPrint(FileChooser& chooser, const std::vector<std::string>& program)
{
    Pty pty;
    InstantFirmware firmware(pty.master, true);
    MainWindow window(chooser, alerts);
    window.Show();
    window.tabs->value(window.printTab);
    // As the head-less print has them.
    Settings& settings = window.settings();
    settings.FileLogginEnabled = false;
    settings.ValidateConnection = false;
    settings.ReceivingBufferSize = 4;
    settings.ReceivingBufferBytes = 1 << 20;
    window.app->UpdatePrinterSettings();
    RepRapSerial& serial = window.app->Serial();
    serial.OpenConnection(pty.path, 115200);
    while (!serial.IsConnected())
        Fl::wait(0.01);
    for (const std::string& line : program)
        serial.QueueLine(line);
    const auto start = std::chrono::steady_clock::now();
    serial.BeginPrint();
    while (serial.Stats().printsFinished == 0)
        Fl::wait(0.05);
    const double seconds = Seconds(start);
    serial.CloseConnection(false);
    return program.size() / seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string model = argc > 1 ? argv[1] : CORVANE_SHARED_MODELS "/stanford_bunny_ascii.stl";
    Fl::lock();
    NoChooser chooser;

    const double readAlone = MedianSeconds([&] { StlModel m; m.Read(model); }, 3);
    const auto start = std::chrono::steady_clock::now();
    {
        MainWindow window(chooser, alerts);
        window.ReadStl(model);
        window.Show();
        while (window.view->FramesDrawn() == 0)
            Fl::wait(0.001);
        const double firstFrame = Seconds(start);
        std::printf("start to first frame with %s: %.3f s (reading the model alone %.3f s, ratio %.2f)\n",
                    model.c_str(), firstFrame, readAlone, firstFrame / readAlone);
    }

    const std::string gcodeFile = "/tmp/corvane-window-bench.gcode";
    {
        std::ofstream out(gcodeFile);
        for (int i = 0; i < 1000000; ++i)
            out << "G1 X" << (i % 200) << "." << (i % 10) << " Y" << ((i / 200) % 200) << " E" << i * 0.01 << " F2300\n";
    }
    const double parseAlone = MedianSeconds([&] {
        GCode program;
        PlainTextBuffer text;
        program.Read(text, gcodeFile);
    }, 3);
    MainWindow window(chooser, alerts);
    window.Show();
    window.tabs->value(window.gcodeTab);
    Fl::wait(0.1);
    const double intoEditor = MedianSeconds([&] {
        window.app->ReadGCode(gcodeFile);
        window.view->redraw();
        Fl::flush();
    }, 3);
    std::printf("1,000,000-line GCode into the shown Result editor: %.3f s (parsing alone %.3f s, ratio %.2f)\n",
                intoEditor, parseAlone, intoEditor / parseAlone);
    std::remove(gcodeFile.c_str());

    {
        const std::string armadillo = CORVANE_SHARED_MODELS "/armadillo.stl";
        AppController bare;
        bare.ReadStl(armadillo);
        const double alone = MedianSeconds([&] { bare.ConvertToGCode(); }, 3);
        MainWindow shown(chooser, alerts);
        shown.ReadStl(armadillo);
        shown.Show();
        while (shown.view->FramesDrawn() == 0)
            Fl::wait(0.001);
        const double inWindow = MedianSeconds([&] {
            shown.ConvertToGCode();
            Fl::flush();
        }, 3);
        std::printf("armadillo through \"Convert to GCode\" in the shown window: %.3f s (without a window %.3f s, "
                    "ratio %.2f)\n",
                    inWindow, alone, inWindow / alone);
    }

    const std::vector<std::string> program = MakeProgram(100000);
    RepRapSerial::Statistics stats;
    const double headless = Print(program, 4, false, stats);
    const double windowed = WindowPrint(chooser, program);
    std::printf("100,000-line print, instant firmware: %.0f lines/s with the window shown and idle, "
                "%.0f lines/s without a window (ratio %.2f)\n",
                windowed, headless, windowed / headless);
    return 0;
}

// The GCode tab's time texts: the program's time and filament beside its
// length, and the layer times with the link check on their own page.
#include "ui/window/WindowController.h"
#include <FL/Fl_Browser.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Slider.H>

#include <cmath>

#include "gcode/LinkCheck.h"
#include "ui/window/EditorText.h"
#include "ui/window/MainWindow.h"

void MainWindow::ShowProgramTime()
{
    resultText->Flush();
    const ProgramTime time = app->EstimateTime();
    layerSeconds = time.layers;
    ShowLayer(static_cast<int>(std::lround(layerSlider->value())));
    const Settings& s = app->process;
    gcodeTime->value(SummaryText(time, s.FilamentDiameter, s.FilamentDensity).c_str());
    layerTimes->clear();
    const std::string text = app->Result().Text();
    for (const LinkStretch& stretch : FindLinkStretches(text, time, s.m_iSerialSpeed))
        layerTimes->add(("@C1" + LinkStretchText(stretch)).c_str());
    layerTimes->add("@bLayer\t@bHeight\t@bTime");
    for (const std::string& row : LayerTimeRows(time, s.MinLayerTime)) {
        // Layers too fast to cool are drawn red as well as marked in words.
        const bool fast = row.find("\tfaster than") != std::string::npos;
        layerTimes->add(((fast ? "@C1" : "") + row).c_str());
    }
}

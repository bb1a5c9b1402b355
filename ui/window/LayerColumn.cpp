// The printer headers come before the toolkit's, whose X11 macros clash with their names.
#include "ui/window/WindowController.h"
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Slider.H>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/draw/ProgramLayers.h"
#include "ui/window/MainWindow.h"

// The column beside the view: the layer's number and height above a
// vertical slider whose top shows every layer.
void MainWindow::BuildLayerColumn()
{
    layerLabel = new Fl_Box(0, 0, 10, 10);
    layerLabel->box(FL_NO_BOX);
    layerLabel->labelsize(11);
    layerLabel->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    layerSlider = new Fl_Slider(0, 0, 10, 10);
    layerSlider->type(FL_VERT_NICE_SLIDER);
    layerSlider->tooltip("The layer to show; at the top every layer");
    layerSlider->step(1);
    On(layerSlider, [](MainWindow& w, Fl_Widget&) { w.ShowLayer(static_cast<int>(std::lround(w.layerSlider->value()))); });
    ShowProgramLayers();

    const char* labels[4] = {"Reset view", "Top", "Front", "Iso"};
    Fl_Button** buttons[4] = {&resetView, &viewTop, &viewFront, &viewIso};
    for (int i = 0; i < 4; ++i) {
        *buttons[i] = new Fl_Button(0, 0, 10, 10, labels[i]);
        (*buttons[i])->labelsize(11);
    }
    resetView->tooltip("Look at the whole model (or program) from the front left and above");
    On(resetView, [](MainWindow& w, Fl_Widget&) { w.view->ResetView(); });
    On(viewTop, [](MainWindow& w, Fl_Widget&) { w.view->ShowFrom(ViewPreset::Top); });
    On(viewFront, [](MainWindow& w, Fl_Widget&) { w.view->ShowFrom(ViewPreset::Front); });
    On(viewIso, [](MainWindow& w, Fl_Widget&) { w.view->ShowFrom(ViewPreset::Iso); });
}

void MainWindow::LayOutLayerColumn(int x, int y, int w, int h)
{
    // The view buttons at the bottom, the slider between them and the label.
    constexpr int kButton = 22, kButtons = 4;
    const int buttonsTop = y + h - kButtons * (kButton + 2);
    Fl_Button* buttons[kButtons] = {resetView, viewTop, viewFront, viewIso};
    for (int i = 0; i < kButtons; ++i)
        buttons[i]->resize(x + 2, buttonsTop + i * (kButton + 2) + 2, w - 4, kButton);
    layerLabel->resize(x + 2, y, w - 4, 44);
    layerSlider->resize(x + (w - 20) / 2, y + 48, 20, std::max(20, buttonsTop - 4 - (y + 48)));
}

void MainWindow::ShowProgramLayers()
{
    layerHeights = ProgramLayerHeights(app->process.gcode);
    layerSeconds.clear();  // until the new program's time is estimated
    const int count = static_cast<int>(layerHeights.size());
    // Top (the minimum of a vertical slider) is every layer, the bottom layer 1.
    layerSlider->bounds(count, 0);
    layerSlider->value(count);
    count > 0 ? layerSlider->activate() : layerSlider->deactivate();
    ShowLayer(count);
}

void MainWindow::ShowLayer(int index)
{
    const int count = static_cast<int>(layerHeights.size());
    char text[96];
    if (index < 0 || index >= count) {
        settings().GCodeLayerZ = -1;
        std::snprintf(text, sizeof text, "All\n%d layers", count);
    } else {
        // Layers are numbered from 0, as the layer times and a resumed print count them.
        const float z = layerHeights[size_t(index)];
        settings().GCodeLayerZ = z;
        const int n = std::snprintf(text, sizeof text, "Layer %d\n%.2f mm", index, double(z));
        const double seconds = LayerSecondsAt(layerSeconds, z);
        if (seconds >= 0 && n > 0 && size_t(n) < sizeof text)
            std::snprintf(text + n, sizeof text - size_t(n), "\n%s", DurationText(seconds).c_str());
    }
    layerLabel->copy_label(text);
    layerLabel->redraw();
    RedrawView();
}

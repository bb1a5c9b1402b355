// The printer headers come before the toolkit's, whose X11 macros clash with their names.
#include "ui/window/WindowController.h"
#include <FL/Fl_Browser.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Tabs.H>

#include "ui/window/MainWindow.h"
#include "ui/window/WidgetKit.h"

namespace {
// Builds the print options and GCode pages of the main window and ties their widgets to it. Each
// builder opens a page, takes places from a Column that hands out rows downwards, keeps the
// widgets in MainWindow members and closes the page again. FLTK adds a new widget to the group
// that is open at that moment, so creation order and the end() calls decide where a widget lands.
// The callbacks capture nothing: they get the window and the widget when they run.
constexpr int kSlider = 18;
}

void MainWindow::BuildPrintOptionsTab()
{
    printOptionsTab = MakeTabPage("Print options");
    Column c(720, 35, 555);

    GroupBox infill = BeginGroup(c, "Infill");
    shellOnly = MakeLightButton(infill.inner.Row(22), "Shell Only - no infill", false);
    shellCount = MakeValueSlider(infill.inner.Row(kSlider, kLabelAbove), "Shell count", 1, 10, 1, 1);
    infillRotation = MakeValueSlider(infill.inner.Row(kSlider, kLabelAbove), "Rotation", 0, 360, 1, 45);
    infillRotationPrLayer =
        MakeValueSlider(infill.inner.Row(kSlider, kLabelAbove), "InFill Rotation pr. Layer", 0, 360, 1, 90);
    infillDistance = MakeValueSlider(infill.inner.Row(kSlider, kLabelAbove), "Infill Distance", 0.1, 10, 0.1, 2);
    infillMultiplier =
        MakeValueSlider(infill.inner.Row(kSlider, kLabelAbove), "Infill Material Multiplier", 0.1, 10, 0.1, 1);
    EndGroup(c, infill);

    GroupBox alternate = BeginGroup(c, "Alternate Infill Layers");
    MakeCaption(alternate.inner.Row(16), "Comma separated layer numbers, 0 is the lowest layer, -1 is the highest");
    MakeCaption(alternate.inner.Row(16), "(eg. 0,1,-1,-2 means the top and bottom two layers)");
    altInfillLayers = MakeInput(alternate.inner.Row(22, 0, 60), "Layers");
    // The callback runs at each edit, so the settings hold the typed text without waiting for
    // Enter. It is stored as typed, half-finished lists such as "0,1,-" included, and is not
    // parsed here.
    altInfillLayers->when(FL_WHEN_CHANGED);
    altInfillDistance = MakeValueSlider(alternate.inner.Row(kSlider, kLabelAbove), "Infill Distance", 0.1, 10, 0.1, 2);
    EndGroup(c, alternate);
    On(altInfillLayers, [](MainWindow& w, Fl_Widget& i) { w.settings().AltInfillLayers = static_cast<Fl_Input&>(i).value(); });

    GroupBox solid = BeginGroup(c, "Solid layers");
    solidTopLayers = MakeValueSlider(solid.inner.Cell(0, 3, kSlider, kLabelAbove), "Top", 0, 20, 1, 0);
    solidBottomLayers = MakeValueSlider(solid.inner.Cell(1, 3, kSlider, kLabelAbove), "Bottom", 0, 20, 1, 0);
    solidInfillDistance =
        MakeValueSlider(solid.inner.Cell(2, 3, kSlider, kLabelAbove), "Distance", 0.1, 10, 0.05, 0.7);
    EndGroup(c, solid);

    GroupBox raft = BeginGroup(c, "Raft");
    raftEnable = MakeLightButton(raft.inner.Cell(0, 3, 22), "Enable", false);
    raftSettings = MakeButton(raft.inner.Cell(1, 3, 22), "Raft Settings");
    apronPreview = MakeLightButton(raft.inner.Cell(2, 3, 22), "Preview", false);
    apronPreview->deactivate();
    EndGroup(c, raft);
    // raftDialog is looked up at the click, so it may be created after this tab.
    On(raftSettings, [](MainWindow& w, Fl_Widget&) { w.raftDialog->show(); });

    GroupBox shrinking = BeginGroup(c, "Shrinking quality");
    shrinkAlgorithm = new Fl_Choice(0, 0, 10, 10, "Shrinking Algorithm:");
    const Rect choiceRect = shrinking.inner.Row(22, 0, 150);
    shrinkAlgorithm->resize(choiceRect.x, choiceRect.y, choiceRect.w, choiceRect.h);
    // Entry texts hold no slash, so the menu takes them whole.
    shrinkAlgorithm->add("Fast, can have errors");
    shrinkAlgorithm->add("Much slower, perfect, small details");
    shrinkAlgorithm->add("Merrow's Algorithm");
    optimization = MakeValueSlider(shrinking.inner.Row(kSlider, kLabelAbove), "Optimization", 0.001, 1, 0.001, 0.05);
    holeCompensation =
        MakeValueSlider(shrinking.inner.Row(kSlider, kLabelAbove), "Hole compensation", -1, 1, 0.01, 0);
    EndGroup(c, shrinking);
    On(shrinkAlgorithm, [](MainWindow& w, Fl_Widget& choice) {
        // The names stand in the order in which the menu entries were added, since only the index
        // links them: the third entry gives 2 and so "Merrow". FLTK reports -1 when nothing is
        // chosen, which falls back to "Nice".
        static const char* const names[3] = {"Fast", "Nice", "Merrow"};
        const int index = static_cast<Fl_Choice&>(choice).value();
        w.SetShrinkQuality(index >= 0 && index < 3 ? names[index] : "Nice");
    });

    GroupBox fan = BeginGroup(c, "Fan settings");
    fanThreshold = MakeValueInput(fan.inner.Row(22, 0, 100, 150), "Fan Threshold", -1, 1000000000, 0, 0);
    printerSettings = MakeButton(fan.inner.Row(22), "Printer Settings");
    EndGroup(c, fan);
    On(printerSettings, [](MainWindow& w, Fl_Widget&) { w.ShowPrinterDialog(); });

    printOptionsTab->end();
}

void MainWindow::BuildGCodeTab()
{
    gcodeTab = MakeTabPage("GCode");
    Column c(720, 35, 555);
    gcodeConvert = MakeButton(c.Row(25, 0, 0, 180), "Convert to GCode");
    const Rect loadRect = c.Cell(0, 3, 25);
    const Rect saveRect = c.Cell(2, 3, 25);
    loadGCode = MakeButton(loadRect, "Load Gcode");
    saveGCode = MakeButton(saveRect, "Save Gcode");
    // The length text gets the whole width, so its end ("Hour.") shows.
    gcodeInfo = MakeOutput(c.Row(22), nullptr);
    // The time and the filament get a row of their own too.
    gcodeTime = MakeOutput(c.Row(22), nullptr);
    On(gcodeConvert, [](MainWindow& w, Fl_Widget&) { w.ConvertToGCode(); });
    On(loadGCode, [](MainWindow& w, Fl_Widget&) { w.FileOperation(false, FileKind::GCode); });
    On(saveGCode, [](MainWindow& w, Fl_Widget&) { w.FileOperation(true, FileKind::GCode); });

    const int top = c.y() + 4;
    // The editors take the height left under the rows, down to 820. With top at 150 the tabs are
    // 670 high, the pages run from 170 to 820 and the editors from 175 to 815.
    gcodeEditorTabs = new Fl_Tabs(720, top, 555, 820 - top);
    const Rect editorArea{725, top + 25, 545, 820 - top - 30};
    const char* names[4] = {"Start", "Next layer", "End code", "Result"};
    // Addresses of the members, so that the loop can fill them; the order must match the names
    // above.
    Fl_Text_Editor** editors[4] = {&startEditor, &layerEditor, &endEditor, &resultEditor};
    for (int i = 0; i < 4; ++i) {
        Fl_Group* page = new Fl_Group(720, top + 20, 555, 820 - top - 20, names[i]);
        Fl_Text_Editor* editor = new Fl_Text_Editor(editorArea.x, editorArea.y, editorArea.w, editorArea.h);
        // The first three editors get an empty buffer of their own. The result editor has none
        // after this loop, so it needs one before its text is read or set.
        if (i < 3)
            editor->buffer(new Fl_Text_Buffer());
        *editors[i] = editor;
        page->resizable(editor);
        page->end();
        if (i < 3)
            page->hide();
    }
    {
        Fl_Group* page = new Fl_Group(720, top + 20, 555, 820 - top - 20, "Layer times");
        layerTimes = new Fl_Browser(editorArea.x, editorArea.y, editorArea.w, editorArea.h);
        // Static because the browser keeps the pointer and reads the widths again when it draws.
        // The 0 ends the list; the text after the third tab gets the rest of the line.
        static const int columns[] = {60, 90, 80, 0};
        layerTimes->column_widths(columns);
        layerTimes->column_char('\t');
        page->resizable(layerTimes);
        page->end();
        page->hide();
    }
    gcodeEditorTabs->end();
    // The parent of the result editor is its page, the one page the code above left visible, so
    // the tabs and the hidden flags agree.
    gcodeEditorTabs->value(resultEditor->parent());
    gcodeTab->resizable(gcodeEditorTabs);
    gcodeTab->end();
    gcodeTab->hide();
}

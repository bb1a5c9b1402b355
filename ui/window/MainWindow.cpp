/*
 * Builds the main window, wires its widgets to the application, and takes both down again in a
 * fixed order. The constructor creates the application with this object as its host, then the view
 * and the tab pages, and only at the end gives the view its host. A click travels from the toolkit
 * through Dispatch to a small captureless function, which calls a window operation or the
 * application. Conversions and scripts report through one progress sink, whose messages end up in
 * ShowStatus and whose stop flag ConfirmClose sets. Widgets are owned by their windows, while text
 * buffers, icons and callback records are freed separately.
 */
#include "ui/window/MainWindow.h"
// The printer headers come before the toolkit's, whose X11 macros clash with their names.
#include "ui/window/WindowController.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Pixmap.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/Fl_Tree.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "ui/window/EditorText.h"
#include "ui/window/PrinterPanel.h"
#include "ui/window/QuitDialog.h"
#include "ui/window/ToolkitSeams.h"
#include "ui/window/WidgetKit.h"
#include "ui/window/WindowLayout.h"

namespace {

constexpr const char* kTitle = "Corvane by Vellmark https://corvane.example.org";

// Replaces the toolkit's default close action, so the window stays open when ConfirmClose returns
// false. Hiding it is enough to close: the event loop ends once no window is shown.
void CloseMainWindow(Fl_Widget* widget, void* data)
{
    MainWindow* window = static_cast<MainWindow*>(data);
    if (window->ConfirmClose())
        widget->hide();
}

}  // namespace

// The order matters throughout: a new widget joins whichever group is open at that moment, and
// later steps use widgets made by earlier ones.
MainWindow::MainWindow(FileChooser& chooser, AlertSink& alerts) : m_chooser(chooser), m_alerts(alerts)
{
    // The "Result" text and the printer's widgets exist before the
    // application, which they host.
    Fl_Text_Buffer* resultBuffer = new Fl_Text_Buffer();
    // Holds a reference to the buffer, which gets its editor only further down, once the tabs are
    // built. Text can therefore be collected before there is a widget to show it.
    resultText = std::make_unique<EditorText>(*resultBuffer);
    printerPanel = std::make_unique<PrinterPanel>(*this);
    timers = std::make_unique<ToolkitTimers>();

    // Constructing the frame also opens it as the current group, so the widgets made from here to
    // window->end() become its children and are deleted with it.
    window = new MainFrame(*this, WindowLayout::kWidth, WindowLayout::kHeight, kTitle);
    window->user_data(this);
    window->callback(&CloseMainWindow, this);
    window->xclass("corvane");

    // This object has two bases; the application is given only the AppHost one.
    app = std::make_unique<AppController>(static_cast<AppHost&>(*this));
    view = new ModelViewController(*app);
    view->resize(10, 25, 700, 805);

    tabs = new Fl_Tabs(710, 5, WindowLayout::kTabsWidth, 825);
    BuildSimpleTab();
    BuildInputFileTab();
    BuildPrintOptionsTab();
    BuildGCodeTab();
    BuildDisplayTab();
    BuildPrintTab();
    BuildLuaTab();
    tabs->end();
    // The page builders leave their pages hidden, and this choice decides which one the user sees
    // first.
    tabs->value(printOptionsTab);

    // Needs resultEditor, so it cannot move above the page builders.
    resultEditor->buffer(resultBuffer);

    progress = new Fl_Progress(75, 5, 635, 15, "Progress:");
    // The label sits inside the bar, which redraws it whole when it changes.
    progress->align(FL_ALIGN_INSIDE);
    progress->selection_color(FL_BLUE);
    // The callback writes to statusLine, which is created just below. Nothing may report a message
    // through this sink before then.
    m_progress = std::make_unique<ProgressBarSink>(*progress, [this](const std::string& text) { ShowStatus(text); });
    // Messages get a line of their own, the whole width of the window.
    statusLine = new Fl_Box(10, 810, 1275, WindowLayout::kStatusHeight);
    statusLine->box(FL_THIN_DOWN_BOX);
    // Clipping cuts a long message at the edge of the box; ShowStatus then offers the whole text
    // as a tooltip.
    statusLine->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    BuildLayerColumn();
    // Closes the group, so that the two dialogs built later become windows of their own and not
    // children of this one.
    window->end();
    // The window places its parts itself (LayOut) rather than scaling them.
    window->resizable(nullptr);
    // With no resizable widget the toolkit would otherwise fix the window's size. Giving a minimum
    // and no maximum keeps it free to grow.
    window->size_range(WindowLayout::kMinWidth, WindowLayout::kMinHeight);
    // The heights are recorded before the first LayOut, while they are still the ones the builders
    // chose. Recording them afterwards would store already adjusted values.
    m_stretchy = {{gcodeEditorTabs, gcodeEditorTabs->h()},
                  {printInnerTabs, printInnerTabs->h()},
                  {luaEditor->parent(), luaEditor->parent()->h()}};
    LayOut();

    BuildPrinterDialog();
    BuildRaftDialog();

    BuildSettingRows();
    BindSettingRows();
    // The view can ask its host about button states, so it is connected only after the widgets
    // exist and the setting rows are bound.
    view->SetHost(this);
    printerPanel->ReadControls();
    printerPanel->ShowPrintProgress();
    // The view opens at an angle that shows height, the bed filling it.
    view->ResetView();
}

// Teardown runs from users to what they use: view callbacks, connection, widgets, application,
// result text, and the buffers last.
MainWindow::~MainWindow()
{
    // From here on the view has no host to call while the widgets disappear.
    view->SetHost(nullptr);
    app->Serial().CloseConnection(false);
    // Editors do not own their buffers.
    std::vector<Fl_Text_Buffer*> buffers;
    // The buffers are reachable only through their editors, so the pointers are gathered before
    // the windows delete those editors.
    for (Fl_Text_Editor* editor : {startEditor, layerEditor, endEditor, resultEditor, buttonGCode, luaEditor})
        buffers.push_back(editor->buffer());
    // The dialogs are separate top-level windows, so deleting the main window would not delete
    // them.
    delete printerDialog;
    delete raftDialog;
    // Deletes the child widgets too, among them the view, which was built on a reference to the
    // application. That is why the application must still exist here.
    delete window;
    // The application goes before what hosts it.
    app.reset();
    resultText.reset();
    for (Fl_Text_Buffer* buffer : buffers)
        delete buffer;
}

// Gives access to the application's own settings, not a copy, so a write through the reference
// takes effect there at once. It must not be used after the application is gone.
Settings& MainWindow::settings()
{
    return app->process;
}

// Connects a widget to a plain function. A second call for the same widget replaces its callback,
// and the earlier record simply stays in the vector.
void MainWindow::On(Fl_Widget* widget, Action action)
{
    // Each record has its own allocation because the widget keeps its address. Records stored
    // directly in the vector would move when it grows and leave the widgets with dangling
    // pointers.
    m_callbacks.push_back(std::make_unique<Callback>(Callback{this, action}));
    widget->callback(&MainWindow::Dispatch, m_callbacks.back().get());
}

// The single toolkit callback behind On: data is the record stored there, which supplies the
// window and the function to run.
void MainWindow::Dispatch(Fl_Widget* widget, void* data)
{
    Callback* callback = static_cast<Callback*>(data);
    callback->action(*callback->window, *widget);
}

void MainWindow::Show()
{
    // As large as it was built, as long as the screen has room for it; a
    // smaller screen gets a smaller window whose tabs scroll.
    int x = 0, y = 0, w = 0, h = 0;
    Fl::screen_work_area(x, y, w, h);
    // The minimum is applied last and wins. A work area 1000 wide allows 992, but if that is under
    // kMinWidth the window is made kMinWidth wide even though it overlaps the screen's edge.
    const int width = std::max(WindowLayout::kMinWidth, std::min(WindowLayout::kWidth, w - 8));
    const int height = std::max(WindowLayout::kMinHeight, std::min(WindowLayout::kHeight, h - 40));
    window->size(width, height);
    window->show();
}

// Keeps the full text in statusText, whatever part of it fits on the line. The label and tooltip
// are copied, so the caller's string may go away afterwards.
void MainWindow::ShowStatus(const std::string& text)
{
    statusText = text;
    statusLine->copy_label(text.c_str());
    // fl_width measures in the current font, so the label's own font has to be selected first.
    fl_font(statusLine->labelfont(), statusLine->labelsize());
    // Eight pixels are set aside: at the built width of 1275, a text wider than 1267 counts as
    // cut. A text that fits passes null, which removes the tooltip of an earlier, longer message.
    const bool cut = fl_width(text.c_str()) > statusLine->w() - 8;
    statusLine->copy_tooltip(cut ? text.c_str() : nullptr);
    statusLine->redraw();
}

// Returns false, with nothing changed, when the user decides to keep printing. Otherwise it stops
// the running work, closes down the printer side and hides the dialogs, leaving the main window
// for the caller to hide.
bool MainWindow::ConfirmClose()
{
    // Read once, before the question. If the print finishes while the question is open, the
    // printer is still shut down as for a print.
    const bool printing = app->Serial().IsPrinting();
    if (printing && !AskQuitDuringPrint(*window))
        return false;
    if (app->IsConverting() || m_scriptRunning) {
        // The conversion ends after its current layers, a script at its next
        // look at the bar; the loop then sees the window gone.
        m_progress->stop = true;
    }
    if (printing) {
        // Nothing is left hot when the program is gone; the power goes last.
        app->Printer().ShutDown(5000);
    } else {
        app->Serial().CloseConnection();
    }
    // The event loop runs as long as any window is shown, so a dialog left open would keep the
    // program alive after the main window is hidden.
    printerDialog->hide();
    raftDialog->hide();
    return true;
}

// ---- "Simple" -----------------------------------------------------------------

void MainWindow::BuildSimpleTab()
{
    simpleTab = MakeTabPage("Simple");
    Column c(720, 35, 555);

    GroupBox model = BeginGroup(c, "Model");
    simpleLoadStl = MakeButton(model.inner.Cell(0, 3, 25), "Load STL");
    simpleConvert = MakeButton(model.inner.Cell(1, 3, 25), "Convert to GCode");
    simpleLoadGCode = MakeButton(model.inner.Cell(2, 3, 25), "Load GCode");
    MakeCaption(model.inner.Row(18), "Then you want to load an STL model");
    MakeCaption(model.inner.Row(18), "And convert it into GCODE");
    MakeCaption(model.inner.Row(18), "Or just load previously generated GCODE directly");
    MakeCaption(model.inner.Row(18), "------------------------------------------------------------");
    EndGroup(c, model);
    // The last argument asks for a new project. The "Load STL" button of the "Input file" tab
    // leaves it at false.
    On(simpleLoadStl, [](MainWindow& w, Fl_Widget&) { w.FileOperation(false, FileKind::Stl, true); });
    On(simpleConvert, [](MainWindow& w, Fl_Widget&) { w.ConvertToGCode(); });
    On(simpleLoadGCode, [](MainWindow& w, Fl_Widget&) { w.FileOperation(false, FileKind::GCode); });

    GroupBox printer = BeginGroup(c, "Printer");
    simpleConnect = MakeLightButton(printer.inner.Row(25), "Connect to printer", false);
    MakeCaption(printer.inner.Row(18), "First lets connect to the printer");
    simplePort = MakePortChoice(printer.inner.Row(25, 0, 60, 300), "Port:");
    simpleSpeed = MakeValueInput(printer.inner.Row(25, 0, 60, 120), "Speed:", 0, 0, 0, 0);
    EndGroup(c, printer);
    // The light button has already toggled when its callback runs, so its value is the state the
    // user wants: on connects, off disconnects.
    On(simpleConnect, [](MainWindow& w, Fl_Widget& b) {
        w.app->Printer().SetConnection(static_cast<Fl_Button&>(b).value() != 0);
    });
    On(simplePort, [](MainWindow& w, Fl_Widget& p) { w.SetPortName(static_cast<Fl_Input_Choice&>(p).value()); });
    On(simpleSpeed, [](MainWindow& w, Fl_Widget& s) { w.SetSerialSpeed(static_cast<Fl_Value_Input&>(s).value()); });

    GroupBox printBox = BeginGroup(c, "Print");
    simplePrint = MakeButton(printBox.inner.Row(25), "Print");
    MakeCaption(printBox.inner.Row(18), "Make a print");
    EndGroup(c, printBox);
    On(simplePrint, [](MainWindow& w, Fl_Widget&) { w.app->Print(); });

    GroupBox calibrate = BeginGroup(c, "Calibrate");
    calibrationPrint = MakeButton(calibrate.inner.Row(25), "Calibration Print");
    MakeCaption(calibrate.inner.Row(18), "Makes a test print with various settings. (Disabled)");
    EndGroup(c, calibrate);

    simpleTab->end();
    simpleTab->hide();
}

// ---- "Input file" ---------------------------------------------------------------

namespace {

// The two leaf icons: a file whose model holds triangles, and one not loaded.
const char* const kLoadedIcon[] = {
    "11 11 3 1", ". c None", "x c #2060c0", "o c #a0c0f0",
    "...........", "....xxx....", "...xooox...", "..xoooooox.", ".xoooooooox", ".xoooooooox",
    ".xoooooooox", "..xoooooox.", "...xooox...", "....xxx....", "...........",
};
// In this pixmap format the first string gives columns, rows, colours and characters per pixel: 11
// by 11, two colours, one character each. Redrawing the icon must keep 11 rows of 11 characters,
// or change those numbers too.
const char* const kMissingIcon[] = {
    "11 11 2 1", ". c None", "x c #c02020",
    "...........", ".xx.....xx.", "..xx...xx..", "...xx.xx...", "....xxx....", "....xxx....",
    "...xx.xx...", "..xx...xx..", ".xx.....xx.", "...........", "...........",
};

}  // namespace

// Works from top to bottom: button rows, the tree with the transform boxes on its right, the
// item's text fields, then the rotation buttons. Each part starts where the previous one ended, so
// an added row pushes the later ones down.
void MainWindow::BuildInputFileTab()
{
    inputTab = MakeTabPage("Input file");
    Column c(720, 35, 555);

    loadStl = MakeButton(c.Cell(0, 4, 22), "Load STL");
    saveStl = MakeButton(c.Cell(1, 4, 22), "Save STL");
    fixStlErrors = MakeLightButton(c.Cell(2, 4, 22), "Fix STL errors", true);
    saveSettings = MakeButton(c.Cell(3, 4, 22), "Save settings");
    // Cell 0 of 4 begins the next row of buttons, after cell 3 filled the one above.
    loadRfo = MakeButton(c.Cell(0, 4, 22), "Load RFO");
    newRfoObject = MakeButton(c.Cell(1, 4, 22), "New RFO Object");
    loadSettings = MakeButton(c.Cell(2, 4, 22), "Load Settings...");
    saveSettingsAs = MakeButton(c.Cell(3, 4, 22), "Save Settings As...");
    deleteItem = MakeButton(c.Cell(0, 4, 22), "Delete");
    saveRfo = MakeButton(c.Cell(1, 4, 22), "Save RFO");
    duplicate = MakeButton(c.Cell(2, 4, 22), "Duplicate");
    saveStl->deactivate();
    On(loadStl, [](MainWindow& w, Fl_Widget&) { w.FileOperation(false, FileKind::Stl); });
    On(saveStl, [](MainWindow& w, Fl_Widget&) { w.FileOperation(true, FileKind::Stl); });
    On(fixStlErrors, [](MainWindow& w, Fl_Widget&) { w.RedrawView(); });
    On(saveSettings, [](MainWindow& w, Fl_Widget&) { w.SaveSettings(); });
    On(loadRfo, [](MainWindow& w, Fl_Widget&) { w.FileOperation(false, FileKind::Rfo); });
    On(newRfoObject, [](MainWindow& w, Fl_Widget&) { w.NewObject(); });
    On(loadSettings, [](MainWindow& w, Fl_Widget&) { w.LoadSettingsAs(); });
    On(saveSettingsAs, [](MainWindow& w, Fl_Widget&) { w.SaveSettingsAs(); });
    On(deleteItem, [](MainWindow& w, Fl_Widget&) { w.DeleteSelected(); });
    On(saveRfo, [](MainWindow& w, Fl_Widget&) { w.FileOperation(true, FileKind::Rfo); });
    On(duplicate, [](MainWindow& w, Fl_Widget&) { w.DuplicateSelected(); });

    // The tree: left half of the tab, the item fields beside it.
    const int treeTop = c.y() + 4;
    // Spans x from 725 to 1080, ten pixels short of the side column, and shares its top edge.
    tree = new Fl_Tree(725, treeTop, 355, 440, nullptr);
    tree->root_label("RFO file");
    tree->selectmode(FL_TREE_SELECT_MULTI);
    tree->showroot(1);
    On(tree, [](MainWindow& w, Fl_Widget&) { w.RedrawView(); });
    // Position 0 is the loaded icon and position 1 the missing one, so the order of these two
    // lines counts. The window owns them because tree items only point at their icons.
    m_icons.emplace_back(new Fl_Pixmap(kLoadedIcon));
    m_icons.emplace_back(new Fl_Pixmap(kMissingIcon));

    Column side(1090, treeTop, 185);
    const char* axes[3] = {"X", "Y", "Z"};
    GroupBox translateBox = BeginGroup(side, "Translate");
    for (int i = 0; i < 3; ++i) {
        // Z moves in steps of 0.01, X and Y in steps of 0.1.
        translate[i] = MakeValueInput(translateBox.inner.Row(22, 0, 20), axes[i], -300, 300, i == 2 ? 0.01 : 0.1, 0);
        On(translate[i], [](MainWindow& w, Fl_Widget& input) {
            // The widget's caption doubles as the axis name, which lets one function serve all
            // three inputs. Changing the captions would change what SetSelectedPosition receives.
            w.SetSelectedPosition(input.label(), static_cast<Fl_Value_Input&>(input).value());
        });
    }
    EndGroup(side, translateBox);
    GroupBox rotateBox = BeginGroup(side, "Rotate");
    for (int i = 0; i < 3; ++i) {
        rotate[i] = MakeValueInput(rotateBox.inner.Row(22, 0, 20), axes[i], -360, 360, 1, 0);
        // Fires on Enter even if the number was not edited, and not while the user is still typing
        // an angle.
        rotate[i]->when(FL_WHEN_ENTER_KEY | FL_WHEN_NOT_CHANGED);
        rotate[i]->tooltip("Degrees; press Enter to turn the selected file");
    }
    // An Action is a plain function pointer and cannot capture a loop index, so each axis gets its
    // own function with the number written in.
    On(rotate[0], [](MainWindow& w, Fl_Widget& input) { w.RotateInputEntered(&static_cast<Fl_Value_Input&>(input), 0); });
    On(rotate[1], [](MainWindow& w, Fl_Widget& input) { w.RotateInputEntered(&static_cast<Fl_Value_Input&>(input), 1); });
    On(rotate[2], [](MainWindow& w, Fl_Widget& input) { w.RotateInputEntered(&static_cast<Fl_Value_Input&>(input), 2); });
    EndGroup(side, rotateBox);
    GroupBox scaleBox = BeginGroup(side, "Scale");
    for (int i = 0; i < 3; ++i)
        scale[i] = MakeValueInput(scaleBox.inner.Row(22, 0, 20), axes[i], -100, 100, 0.01, 1);
    scaleAllAxis = MakeLightButton(scaleBox.inner.Row(22), "All axis", true);
    EndGroup(side, scaleBox);

    // Starts 450 below the tree's top: its height of 440 and a gap of 10. The left edge at 820
    // leaves 100 pixels for the captions beside the inputs.
    Column fields(820, treeTop + 450, 455);
    objectName = MakeInput(fields.Row(22), "Object name");
    fileLocation = MakeInput(fields.Row(22), "File location");
    fileType = MakeInput(fields.Row(22), "Filetype");
    fileMaterial = MakeInput(fields.Row(22), "File material");
    // Each edit reaches the application as it is typed, so it also receives half-finished names
    // and paths.
    for (Fl_Input* input : {objectName, fileLocation, fileType, fileMaterial})
        input->when(FL_WHEN_CHANGED);
    On(objectName, [](MainWindow& w, Fl_Widget& i) { w.app->SetObjectName(static_cast<Fl_Input&>(i).value()); });
    On(fileLocation, [](MainWindow& w, Fl_Widget& i) { w.app->SetFileLocation(static_cast<Fl_Input&>(i).value()); });
    On(fileType, [](MainWindow& w, Fl_Widget& i) { w.app->SetFileType(static_cast<Fl_Input&>(i).value()); });
    On(fileMaterial, [](MainWindow& w, Fl_Widget& i) { w.app->SetFileMaterial(static_cast<Fl_Input&>(i).value()); });

    Column lower(720, fields.y() + 4, 555);
    GroupBox rotation = BeginGroup(lower, "Object rotation");
    autoRotate = MakeButton(rotation.inner.Cell(0, 4, 22), "Auto rotate");
    const char* quarterLabels[3] = {"Rotate X", "Rotate Y", "Rotate Z"};
    // Shifted by one because cell 0 holds "Auto rotate": X, Y and Z land in cells 1, 2 and 3.
    for (int i = 0; i < 3; ++i)
        rotateQuarter[i] = MakeButton(rotation.inner.Cell(i + 1, 4, 22), quarterLabels[i]);
    EndGroup(lower, rotation);
    On(autoRotate, [](MainWindow& w, Fl_Widget&) { w.AutoRotate(); });
    On(rotateQuarter[0], [](MainWindow& w, Fl_Widget&) { w.RotateSelectedQuarter(0); });
    On(rotateQuarter[1], [](MainWindow& w, Fl_Widget&) { w.RotateSelectedQuarter(1); });
    On(rotateQuarter[2], [](MainWindow& w, Fl_Widget&) { w.RotateSelectedQuarter(2); });

    // When the page is resized the tree takes up the change in height, while the buttons above and
    // the fields below keep theirs.
    inputTab->resizable(tree);
    inputTab->end();
    inputTab->hide();
}

// The printer headers come before the toolkit's, whose X11 macros clash with their names.
#include "ui/window/WindowController.h"
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Scroll.H>

#include <algorithm>

#include "ui/window/MainWindow.h"
#include "ui/window/WidgetKit.h"

namespace {

constexpr int kRow = 22;
constexpr int kSlider = 16;
constexpr int kPrinterDialogWidth = 545;
constexpr int kPrinterDialogHeight = 925;

// The Ok handler of both dialogs: it only takes the window off the screen and stores nothing. The
// MainWindow argument has no name because nothing here uses it; it is there to fit the handler
// form that On expects.
void HideDialog(MainWindow&, Fl_Widget& button)
{
    // window() climbs to the nearest enclosing window, so in the printer dialog it passes over the
    // scroll area and finds the dialog itself.
    button.window()->hide();
}

// Takes the column's next row, with room above it for the label, and fills it with a value slider.
// A step of 0 leaves the value continuous instead of rounding it.
Fl_Value_Slider* Slider(Column& c, const char* label, double min, double max, double step, double value,
                        const char* tooltip = nullptr)
{
    Fl_Value_Slider* s = MakeValueSlider(c.Row(kSlider, kLabelAbove), label, min, max, step, value);
    // tooltip() stores the pointer and not the text, so callers must pass strings that outlive the
    // slider, as the literals in this file do.
    if (tooltip != nullptr)
        s->tooltip(tooltip);
    return s;
}

}  // namespace

// Builds the dialog without showing it. FLTK adds a new widget to whichever group is open at that
// moment, so the order of creation and of the end() calls decides which widget lies inside which.
void MainWindow::BuildPrinterDialog()
{
    printerDialog = new Fl_Double_Window(kPrinterDialogWidth, kPrinterDialogHeight, "Printer settings");
    printerDialog->user_data(this);
    printerDialogScroll = new Fl_Scroll(0, 0, kPrinterDialogWidth, kPrinterDialogHeight);
    printerDialogScroll->type(Fl_Scroll::VERTICAL);
    // Starting at 10 with a width of 545 - 30 = 515, the rows end at 525, 20 pixels short of the
    // dialog's edge.
    Column c(10, 10, kPrinterDialogWidth - 30);
    const char* axes[3] = {"X", "Y", "Z"};

    GroupBox volumeBox = BeginGroup(c, "Build volume (mm)");
    const double volumeDefaults[3] = {200, 200, 140};
    for (int i = 0; i < 3; ++i)
        volume[i] = MakeValueInput(volumeBox.inner.Cell(i, 3, kRow), axes[i], 0, 5000, i == 0 ? 1 : 0,
                                   volumeDefaults[i]);
    EndGroup(c, volumeBox);
    // The axis letter is drawn to the left of its input. Moving the left edge 15 pixels in and
    // taking 15 off the width makes room for it while the right edge stays put.
    for (Fl_Value_Input* input : volume)
        input->resize(input->x() + 15, input->y(), input->w() - 15, input->h());

    GroupBox margin = BeginGroup(c, "Print margin  (mm)");
    for (int i = 0; i < 3; ++i) {
        // X and Y start at a margin of 10 and cannot go below 0; Z starts at 0, moves in
        // hundredths and may be negative, down to -50.
        printMargin[i] = i < 2 ? MakeValueInput(margin.inner.Cell(i, 3, kRow), axes[i], 0, 100, 1, 10)
                               : MakeValueInput(margin.inner.Cell(i, 3, kRow), axes[i], -50, 100, 0.01, 0);
        printMargin[i]->resize(printMargin[i]->x() + 15, printMargin[i]->y(), printMargin[i]->w() - 15,
                               printMargin[i]->h());
    }
    EndGroup(c, margin);

    GroupBox extruder = BeginGroup(c, "Extruder");
    incrementalEcode =
        MakeLightButton(extruder.inner.Row(kRow), "Use incremental ecode (for seperate extruder controller)", false);
    use3DGcode = MakeLightButton(extruder.inner.Row(kRow), "Use 3D Gcode (for non-stepper extruders)", false);
    extrudedMaterialWidth = Slider(extruder.inner, "Extruded material width", 0, 10, 0, 0.7);
    extrusionFactor = Slider(extruder.inner, "Extrusion multiplier", 0, 2, 0, 1);
    layerThickness = Slider(extruder.inner, "Layer Thickness", 0.1, 3, 0, 0.4);
    EndGroup(c, extruder);

    GroupBox speeds = BeginGroup(c, "Print speeds");
    minPrintSpeedXY = Slider(speeds.inner, "Min PrintSpeed XY (mm/minute)", 0, 8000, 100, 1000);
    maxPrintSpeedXY = Slider(speeds.inner, "Max PrintSpeed XY (mm/minute)", 0, 8000, 100, 4000);
    minPrintSpeedZ = Slider(speeds.inner, "Min PrintSpeed Z (mm/minute)", 1, 2500, 10, 50);
    maxPrintSpeedZ = Slider(speeds.inner, "Max PrintSpeed Z (mm/minute)", 0, 2500, 10, 150);
    EndGroup(c, speeds);

    GroupBox antiooze = BeginGroup(c, "Antiooze Retraction");
    enableAntiooze = MakeLightButton(antiooze.inner.Row(kRow), "Enable Antiooze Retraction", false);
    antioozeDistance = Slider(antiooze.inner, "Distance to retract filament (mm)", 0, 60, 0.5, 4.5,
                              "Not the actual distance the filament is moved but the equivalent extrudate");
    antioozeSpeed = Slider(antiooze.inner, "Speed to retract filament", 0, 16000, 100, 1000);
    EndGroup(c, antiooze);

    GroupBox acceleration = BeginGroup(c, "Acceleration");
    enableAcceleration = MakeLightButton(acceleration.inner.Row(kRow), "Enable Acceleration", false);
    distanceToReachFullSpeed = Slider(acceleration.inner, "Distance used to read full speed(mm)", 0, 10, 0, 0.1);
    EndGroup(c, acceleration);

    GroupBox buffer = BeginGroup(c, "Receiving buffer size");
    receivingBufferSize = Slider(buffer.inner, "Buffer size on printer, in number of gcodes", 1, 100, 1, 4,
                                 "Recommended value for FiveD is 4");
    EndGroup(c, buffer);

    GroupBox port = BeginGroup(c, "Port");
    dialogPort = MakePortChoice(port.inner.Row(kRow, 0, 60, 300), "Port:");
    dialogSpeed = MakeValueInput(port.inner.Row(kRow, 0, 60, 120), "Speed:", 0, 0, 0, 0);
    validateConnection = MakeLightButton(port.inner.Row(kRow), "Validate connection", false);
    EndGroup(c, port);
    // Port and speed go to the window's setters from the widgets' own callbacks, so they do not
    // wait for Ok. The static_casts are unchecked: each must name the class of the widget its
    // handler is attached to.
    On(dialogPort, [](MainWindow& w, Fl_Widget& p) { w.SetPortName(static_cast<Fl_Input_Choice&>(p).value()); });
    On(dialogSpeed, [](MainWindow& w, Fl_Widget& s) { w.SetSerialSpeed(static_cast<Fl_Value_Input&>(s).value()); });

    // An indent of 515 - 100 = 415 and a width of 100 put the button flush with the column's right
    // edge.
    printerDialogOk = MakeButton(c.Row(25, 0, c.w() - 100, 100), "Ok");
    On(printerDialogOk, &HideDialog);
    // end() makes the parent group current again, so the scroll area, opened last, has to be
    // closed before the dialog.
    printerDialogScroll->end();
    printerDialog->end();
    // Size changes go to the scroll area, which keeps its children's sizes: a shorter dialog shows
    // fewer rows instead of squashing them. ShowPrinterDialog relies on this.
    printerDialog->resizable(printerDialogScroll);
    printerDialog->set_modal();
}

void MainWindow::ShowPrinterDialog()
{
    // The dialog is taller than many screens; it then scrolls instead of
    // putting its lower controls out of reach.
    const int room = Fl::h() - 60;
    // The floor of 200 is applied last, so it wins on tiny screens. A screen height of 768 leaves
    // 708, which becomes the height; 1080 leaves 1020, so the full 925 is used; 240 leaves 180,
    // raised to 200.
    const int height = std::max(200, std::min(kPrinterDialogHeight, room));
    // The scrollbar of a shortened dialog takes its width from the inside, so the window grows by
    // that much to keep the controls uncovered.
    printerDialog->size(kPrinterDialogWidth + (height < kPrinterDialogHeight ? Fl::scrollbar_size() : 0), height);
    printerDialog->show();
}

// Has neither a scroll area nor a resizable widget, so the window keeps its fixed size. Its width
// of 553 is the column's 533 plus 10 on each side.
void MainWindow::BuildRaftDialog()
{
    raftDialog = new Fl_Double_Window(553, 727, "Raft Settings");
    raftDialog->user_data(this);
    Column c(10, 10, 533);

    GroupBox size = BeginGroup(c, "Size");
    raftSize = Slider(size.inner, "Larger then objects (mm)", 1, 50, 0, 1.33,
                      "How much larget then the print should the Raft be.");
    EndGroup(c, size);

    const char* thicknessTip = "How much thicker or thinner then a normal layer should the raft base be.";
    const char* temperatureTip =
        "To make the flow better, you may want to print the base layers hotter then the rest of the print.";
    const char* distanceTip = "Distance between the base layer's lines";

    GroupBox base = BeginGroup(c, "Base");
    raftBaseLayerCount = Slider(base.inner, "Number of Base layers", 0, 5, 1, 1);
    raftBaseMaterialRatio = Slider(base.inner, "Material pr. distance ratio", 0.1, 3, 0.1, 1.75);
    raftRotation = Slider(base.inner, "Rotation", 0, 360, 1, 90);
    raftBaseDistance = Slider(base.inner, "Distance between lines", 0.1, 10, 0.1, 2, distanceTip);
    raftBaseThickness = Slider(base.inner, "Thinkness ratio", 0.1, 3, 0.1, 1, thicknessTip);
    raftBaseTemperature = Slider(base.inner, "Temperature ratio", 0.1, 3, 0, 1.1, temperatureTip);
    EndGroup(c, base);

    GroupBox interface = BeginGroup(c, "Interface");
    // FLTK looks up through the parents for a tooltip, so this text also appears over the sliders
    // inside that have none of their own: layer count, material ratio and rotation.
    raftInterfaceGroup = interface.group;
    raftInterfaceGroup->tooltip("This is the layer(s) connecting to the print itself. Unlike the Base layer, they "
                                "should be \"nice\" and with a normal extrusion ratio.");
    raftInterfaceLayerCount = Slider(interface.inner, "Number of interface layers", 0, 5, 1, 2);
    raftInterfaceMaterialRatio = Slider(interface.inner, "Material pr. distance ratio", 0.1, 3, 0.1, 1);
    raftRotationPrLayer = Slider(interface.inner, "Rotation pr. layer", 0, 360, 1, 90);
    raftInterfaceDistance = Slider(interface.inner, "Distance between lines", 0.1, 10, 0.1, 2, distanceTip);
    raftInterfaceThickness = Slider(interface.inner, "Thinkness ratio", 0.1, 3, 0.1, 1, thicknessTip);
    raftInterfaceTemperature = Slider(interface.inner, "Temperature ratio", 0.1, 3, 0, 1.1, temperatureTip);
    EndGroup(c, interface);

    raftDialogOk = MakeButton(c.Row(25, 0, c.w() - 100, 100), "Ok");
    On(raftDialogOk, &HideDialog);
    raftDialog->end();
    raftDialog->set_modal();
}

void MainWindow::BuildLuaTab()
{
    luaTab = MakeTabPage("lua");
    Column c(720, 35, 555);
    GroupBox script = BeginGroup(c, "Lua script");
    luaEditor = MakeEditor(script.inner.Row(700, kLabelAbove), "LUA script:");
    luaRun = MakeButton(script.inner.Row(25, 0, 0, 120), "Run");
    EndGroup(c, script);
    // A tall window gives the extra height to the editor.
    script.group->resizable(luaEditor);
    On(luaRun, [](MainWindow& w, Fl_Widget&) { w.RunOrStopScript(); });
    // Completes the chain that passes on extra height: page to box, box to editor. The Run button
    // below the editor keeps its height.
    luaTab->resizable(script.group);
    luaTab->end();
    // A page starts hidden so that it does not draw over the one in front.
    luaTab->hide();
}

// The printer headers come before the toolkit's, whose X11 macros clash with their names.
#include "ui/window/WindowController.h"
#include <FL/Fl_Box.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Text_Buffer.H>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ui/window/MainWindow.h"
#include "ui/window/PrinterPanel.h"
#include "ui/window/TemperatureGraph.h"
#include "ui/window/WidgetKit.h"

namespace {

// Builds the print page and passes what the user does there on to the printer control.
// BuildPrintTab lays out two columns of boxes and a GCode line, then opens the inner tabs and lets
// three further builders add their pages to them. The callbacks capture nothing, so they work out
// which axis or button was meant from the widget they are given. Some controls have no callback
// and are read by PrinterPanel when it needs them. ShowResumeOffer decides whether the resume
// button and its layer field are visible, and runs again after each action on this page that can
// change the answer.
constexpr int kRow = 22;
constexpr int kSlider = 16;
// The index into this array is also the row index in home, jog and gotoPosition, so the four must
// keep the same order.
const char* const kAxes[3] = {"X", "Y", "Z"};
// These texts are the button labels and also the distances: the jog callback parses the label, so
// a changed text changes the move.
const char* const kJogs[8] = {"-100", "-10", "-1", "-0.1", "+0.1", "+1", "+10", "+100"};

// Finds a widget by its address. One that is not in the array gives the array's size, not -1; the
// jog callback relies on that to tell the axes apart.
template <class Array>
int IndexOf(const Array& widgets, const Fl_Widget* widget)
{
    return static_cast<int>(std::find(widgets.begin(), widgets.end(), widget) - widgets.begin());
}

PrinterControl& Printer(MainWindow& w) { return w.app->Printer(); }
// FLTK changes a light button's value before it runs the callback, so this is the new state. The
// cast is unchecked: pass widgets derived from Fl_Button only.
bool Pressed(Fl_Widget& b) { return static_cast<Fl_Button&>(b).value() != 0; }

}  // namespace

void MainWindow::BuildPrintTab()
{
    printTab = MakeTabPage("Print");
    Column c(720, 35, 555);

    // Left: connecting and printing, then the fan; right: how the print goes,
    // then the firmware's feedback switches.
    Column half(720, c.y(), 270);
    // Both columns start at the same height and then grow independently, from 720 to 990 and from
    // 1000 to 1275.
    Column otherHalf(1000, c.y(), 275);
    GroupBox printBox = BeginGroup(half, "Print");
    const Rect connectRow = printBox.inner.Row(kRow);
    connect = MakeLightButton(Rect{connectRow.x, connectRow.y, 160, kRow}, "Connect to printer", false);
    powerOn = MakeLightButton(Rect{connectRow.x + 166, connectRow.y, connectRow.w - 166, kRow}, "Power on", false);
    print = MakeLightButton(printBox.inner.Cell(0, 3, kRow), "Print", false);
    pause = MakeLightButton(printBox.inner.Cell(1, 3, kRow), "Pause", false);
    // Becomes usable when PrinterPanel::SetPauseButton activates it.
    pause->deactivate();
    kick = MakeButton(printBox.inner.Cell(2, 3, kRow), "Kick");
    // Shown only while the loaded GCode file's last print is unfinished; the
    // layer to resume from shares the speed's row.
    resumePrint = MakeButton(printBox.inner.Row(kRow), "Resume");
    resumePrint->labelsize(12);
    printPort = MakePortChoice(printBox.inner.Row(kRow, 0, 50), "Port:");
    const Rect speedRow = printBox.inner.Row(kRow, 0, 50, 100);
    printSpeed = MakeValueInput(speedRow, "Speed:", 0, 0, 0, 0);
    const int layerWidth = 50;
    const int boxRight = printBox.inner.x() + printBox.inner.w();
    // Sits at the right end of the speed row, measured back from the inner edge of the box, so it
    // takes no row of its own while hidden.
    resumeLayer = MakeValueInput(Rect{boxRight - layerWidth, speedRow.y, layerWidth, kRow}, "Layer:", 0, 1e8, 1, 0);
    resumePrint->hide();
    resumeLayer->hide();
    EndGroup(half, printBox);
    On(printPort, [](MainWindow& w, Fl_Widget& p) { w.SetPortName(static_cast<Fl_Input_Choice&>(p).value()); });
    On(printSpeed, [](MainWindow& w, Fl_Widget& v) { w.SetSerialSpeed(static_cast<Fl_Value_Input&>(v).value()); });
    On(connect, [](MainWindow& w, Fl_Widget& b) { Printer(w).SetConnection(Pressed(b)); });
    On(powerOn, [](MainWindow& w, Fl_Widget& b) { Printer(w).SetPower(Pressed(b)); });
    On(print, [](MainWindow& w, Fl_Widget& b) {
        // The label is the state: PrinterPanel::SetPrintButton changes it, and any text but
        // "Print" means restart. Rewording the label here means changing the comparison there as
        // well.
        if (std::string(b.label()) == "Print")
            Printer(w).BeginPrintJob();
        else
            Printer(w).RestartPrintJob();
        // A job that has started withdraws the offer, because ShowResumeOffer hides it while the
        // connection is printing.
        w.ShowResumeOffer();
    });
    On(resumePrint, [](MainWindow& w, Fl_Widget&) {
        w.app->ResumePrint(static_cast<int>(w.resumeLayer->value()));
        w.ShowResumeOffer();
    });
    // A typed layer is checked at once, and the field then shows the layer really offered. Setting
    // a value from code does not run the callback in FLTK, so this does not loop.
    On(resumeLayer, [](MainWindow& w, Fl_Widget&) { w.ShowResumeOffer(static_cast<int>(w.resumeLayer->value())); });
    On(pause, [](MainWindow& w, Fl_Widget& b) {
        // As with the print button, the label tells what a click means: "Pause" pauses, any other
        // text continues.
        if (std::string(b.label()) == "Pause")
            Printer(w).PausePrintJob();
        else
            Printer(w).ContinuePrintJob();
    });
    On(kick, [](MainWindow& w, Fl_Widget&) { Printer(w).ContinuePrintJob(); });

    GroupBox progressBox = BeginGroup(otherHalf, "Progress");
    printProgressText = new Fl_Box(0, 0, 10, 10);
    const Rect textRect = progressBox.inner.Row(30);
    printProgressText->resize(textRect.x, textRect.y, textRect.w, textRect.h);
    printProgressText->box(FL_NO_BOX);
    printProgressText->labelsize(12);
    // Wrapping and clipping keep a long progress text inside its own box instead of letting it run
    // over the graph below.
    printProgressText->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_CLIP);
    const Rect graphRect = progressBox.inner.Row(112);
    // The graph is given the panel's temperatures here, so printerPanel must exist before this tab
    // is built. PrinterPanel::ShowPrintProgress later sets the graph's time and redraws it.
    temperatureGraph = new TemperatureGraph(graphRect.x, graphRect.y, graphRect.w, graphRect.h,
                                            printerPanel->temperatures);
    EndGroup(otherHalf, progressBox);

    GroupBox fan = BeginGroup(half, "Fan");
    fanOn = MakeLightButton(fan.inner.Row(kRow), "Fan on", false);
    voltage = MakeValueSlider(fan.inner.Row(kSlider, kLabelAbove), "Voltage", 0, 12, 0, 5);
    // The speed is sent once, when the slider is let go, not for each position passed while
    // dragging.
    voltage->when(FL_WHEN_RELEASE);
    EndGroup(half, fan);
    On(fanOn, [](MainWindow& w, Fl_Widget& b) {
        Printer(w).SetFanSpeed(Pressed(b) ? PrinterControl::FanValueFromVoltage(w.voltage->value()) : 0);
    });
    On(voltage, [](MainWindow& w, Fl_Widget&) {
        // Moving the slider also switches the fan on. Setting the button from code does not run
        // its callback, so the speed has to be sent here too.
        w.fanOn->value(1);
        Printer(w).SetFanSpeed(PrinterControl::FanValueFromVoltage(w.voltage->value()));
    });

    GroupBox feedback = BeginGroup(otherHalf, "Feedback");
    const char* bitLabels[3] = {"Errors", "Info", "Echo"};
    for (int i = 0; i < 3; ++i)
        debugBits[i] = MakeLightButton(feedback.inner.Cell(i, 3, kRow), bitLabels[i], true);
    EndGroup(otherHalf, feedback);
    // The first argument is a bit value, not the button's index: 4 for Errors, 2 for Info and 1
    // for Echo.
    On(debugBits[0], [](MainWindow& w, Fl_Widget& b) { Printer(w).SetDebugBit(4, Pressed(b)); });
    On(debugBits[1], [](MainWindow& w, Fl_Widget& b) { Printer(w).SetDebugBit(2, Pressed(b)); });
    On(debugBits[2], [](MainWindow& w, Fl_Widget& b) { Printer(w).SetDebugBit(1, Pressed(b)); });

    // Starts below the longer of the two columns, so that a box added to either one cannot overlap
    // the line.
    Column line(770, std::max(half.y(), otherHalf.y()), 505);
    gcodeLine = MakeInput(line.Cell(0, 2, kRow), "GCode");
    // Enter sends the line even if the text has not changed since the last time, so the same
    // command can be repeated.
    gcodeLine->when(FL_WHEN_ENTER_KEY_ALWAYS);
    const Rect sendRect = line.Cell(1, 2, kRow);
    sendLine = MakeReturnButton(Rect{sendRect.x + sendRect.w - 100, sendRect.y, 100, sendRect.h}, "Send");
    On(gcodeLine, [](MainWindow& w, Fl_Widget&) { Printer(w).SendTypedLine(w.gcodeLine->value()); });
    On(sendLine, [](MainWindow& w, Fl_Widget&) { Printer(w).SendTypedLine(w.gcodeLine->value()); });

    const int top = line.y() + 4;
    // Must be created before the three builders run: they take their position and height from it,
    // and their pages become its children because it is still the open group. The tabs appear in
    // the order of the calls.
    printInnerTabs = new Fl_Tabs(715, top, 565, 825 - top);
    BuildPrintLogsTab();
    BuildInteractiveTab();
    BuildCustomButtonsTab();
    printInnerTabs->end();
    // The other two builders hide their pages, so this choice matches the one page left visible.
    printInnerTabs->value(interactiveTab);

    printTab->end();
    printTab->hide();
}

// Asks the app which layer the unfinished print can resume from and shows the button and the field
// to match, or hides both. The button's text, the field's limit and its value all come from the
// same offer, so they cannot disagree.
void MainWindow::ShowResumeOffer(int fromLayer)
{
    ResumeChoice offer = app->ResumeOffer(fromLayer);
    // In a file of 120 layers the last number is 119: a typed 500 is out of range, so the offer is
    // asked for again with 119. The second answer can fail as well, which is why the test below
    // comes after it.
    if (offer.problem == ResumeChoice::Problem::LayerOutOfRange)
        offer = app->ResumeOffer(offer.layerCount - 1);  // beyond the file: its last layer
    if (!offer.Ok() || app->Serial().IsPrinting()) {
        resumePrint->hide();
        resumeLayer->hide();
        return;
    }
    // copy_label, because the text is a temporary and label() would keep only a pointer to it.
    resumePrint->copy_label(ResumeLabel(offer.layer).c_str());
    resumeLayer->maximum(offer.layerCount - 1);
    resumeLayer->value(offer.layer.number);
    resumePrint->show();
    resumeLayer->show();
    printTab->redraw();
}

void MainWindow::BuildPrintLogsTab()
{
    const int top = printInnerTabs->y() + 20;
    const int bottom = printInnerTabs->y() + printInnerTabs->h();
    logsTab = new Fl_Group(715, top, 565, bottom - top, "Communication Logs");
    // The lowest 150 pixels of the page stay free for the switches, the slider and the buttons
    // under the lists.
    const int listsBottom = bottom - 150;
    logTabs = new Fl_Tabs(720, top + 5, 555, listsBottom - top - 5);
    const char* names[3] = {"Communication Log", "Errors / warnings", "Echo"};
    // PrinterPanel writes to the lists through these members. Their order must match the names
    // above, or lines would show under the wrong heading.
    Fl_Multi_Browser** logs[3] = {&communicationLog, &errorLog, &echoLog};
    for (int i = 0; i < 3; ++i) {
        Fl_Group* page = new Fl_Group(720, top + 25, 555, listsBottom - top - 25, names[i]);
        Fl_Multi_Browser* log = new Fl_Multi_Browser(725, top + 30, 545, listsBottom - top - 35);
        // Printer replies are shown as they came, '@' included.
        log->format_char(0);
        *logs[i] = log;
        page->resizable(log);
        page->end();
        if (i > 0)
            page->hide();
    }
    logTabs->end();
    logTabs->value(communicationLog->parent());

    Column c(725, listsBottom + 5, 545);
    // Has no callback: PrinterPanel::Drain reads it after adding lines and, if it is lit, scrolls
    // all three logs to their ends.
    autoScroll = MakeLightButton(c.Cell(0, 2, kRow), "Auto scroll", true);
    // Read as each line arrives, so switching it leaves the lines already shown as they are. Lines
    // flagged as errors are logged in any case.
    hideTemperaturePolls = MakeLightButton(c.Cell(1, 2, kRow), "Hide temperature polls", true);
    hideTemperaturePolls->tooltip("Leaves the temperature requests and their answers out of the "
                                  "communication log (the log file keeps them)");
    // PrinterPanel applies the limit when it adds lines. With 1000 kept, 995 in a list and 15 new
    // ones, the list grows to 1010 and loses its 10 oldest.
    keepLines = MakeValueSlider(c.Row(kSlider, kLabelAbove), "Keep only the last # lines:", 100, 100000, 1, 1000);
    // The middle label is the longest: it gets the room to show whole.
    const Rect logRow = c.Row(kRow);
    // The gaps are 6 pixels: 100 + 6 puts the second button at 106, and 106 + 225 + 6 puts the
    // third at 337, which takes the rest of the row.
    fileLogging = MakeLightButton(Rect{logRow.x, logRow.y, 100, kRow}, "LogFiles", true);
    clearLogsOnPrint = MakeLightButton(Rect{logRow.x + 106, logRow.y, 225, kRow}, "Clear logs when print starts", true);
    clearLogsNow = MakeButton(Rect{logRow.x + 337, logRow.y, logRow.w - 337, kRow}, "Clear logs now");
    // Empties the lists only. Lines still waiting in the panel's queue appear at the next drain.
    On(clearLogsNow, [](MainWindow& w, Fl_Widget&) {
        w.communicationLog->clear();
        w.errorLog->clear();
        w.echoLog->clear();
    });
    logsTab->resizable(logTabs);
    logsTab->end();
    logsTab->hide();
}

void MainWindow::BuildInteractiveTab()
{
    const int top = printInnerTabs->y() + 20;
    const int bottom = printInnerTabs->y() + printInnerTabs->h();
    interactiveTab = new Fl_Group(715, top, 565, bottom - top, "Interactive control");

    // Each axis row: "Home", eight jog buttons, the position field.
    const int rowTop = top + 8;
    const int cell = 50;
    for (int a = 0; a < 3; ++a) {
        home[a] = MakeButton(Rect{740, rowTop + a * 26, 50, kRow}, "Home");
        home[a]->tooltip(kAxes[a]);
        // The lambda cannot capture the loop's axis, so it finds the axis from the position of the
        // clicked button.
        On(home[a], [](MainWindow& w, Fl_Widget& b) { Printer(w).Home(kAxes[IndexOf(w.home, &b)]); });
    }
    // One step below the Z row: the rows are 26 apart and 22 high, so X, Y and Z lie at 0, 26 and
    // 52 and this row at 78.
    const int allTop = rowTop + 3 * 26;
    homeAll = MakeButton(Rect{740, allTop, 90, kRow}, "Home all");
    On(homeAll, [](MainWindow& w, Fl_Widget&) { Printer(w).Home("ALL"); });
    for (int a = 0; a < 3; ++a)
        for (int j = 0; j < 8; ++j) {
            // The last button starts at 795 + 7 * 50 = 1145 and is 48 wide, so it ends at 1193,
            // just before the position field at 1197.
            jog[a][j] = MakeButton(Rect{795 + j * cell, rowTop + a * 26, cell - 2, kRow}, kJogs[j]);
            On(jog[a][j], [](MainWindow& w, Fl_Widget& b) {
                // Only the row that holds the button gives an index below 8. For "-10" in the Y
                // row, X gives 8 and is skipped, Y gives 1, and the call is Move("Y", -10).
                for (int axis = 0; axis < 3; ++axis)
                    if (IndexOf(w.jog[axis], &b) < 8)
                        Printer(w).Move(kAxes[axis], std::strtof(b.label(), nullptr));
            });
        }
    for (int a = 0; a < 3; ++a) {
        gotoPosition[a] = MakeValueInput(Rect{1197, rowTop + a * 26, 70, kRow}, nullptr, 0, 500, 0, 0);
        gotoPosition[a]->tooltip(kAxes[a]);
        // A position is sent once it is typed: on Enter or on leaving the field.
        gotoPosition[a]->when(FL_WHEN_ENTER_KEY | FL_WHEN_RELEASE);
        On(gotoPosition[a], [](MainWindow& w, Fl_Widget& input) {
            Printer(w).Goto(kAxes[IndexOf(w.gotoPosition, &input)], static_cast<float>(static_cast<Fl_Value_Input&>(input).value()));
        });
    }
    // The axis names at the left of the rows.
    for (int a = 0; a < 3; ++a)
        MakeCaption(Rect{722, rowTop + a * 26, 1, kRow}, kAxes[a]);
    findPosition = MakeButton(Rect{835, allTop, 165, kRow}, "Find position in Gcode");
    findPosition->deactivate();
    motorsOff = MakeButton(Rect{1005, allTop, 100, kRow}, "Motors off");
    motorsOff->tooltip("M84: the steppers let go, so the axes move by hand");
    emergencyStop = MakeButton(Rect{1110, allTop, 157, kRow}, "Emergency stop");
    emergencyStop->tooltip("M112 at once: the printer halts, then it is reconnected");
    emergencyStop->color(FL_RED);
    emergencyStop->labelcolor(FL_WHITE);
    emergencyStop->labelfont(FL_HELVETICA_BOLD);
    On(motorsOff, [](MainWindow& w, Fl_Widget&) { Printer(w).MotorsOff(); });
    On(emergencyStop, [](MainWindow& w, Fl_Widget&) { Printer(w).EmergencyStop(); });

    Column left(725, allTop + 30, 270);
    heater = MakeLightButton(left.Row(kRow), "Switch heat on", false);
    targetTemp = MakeValueInput(left.Row(kRow, 0, 110), "Target temp", 0, 300, 0, 200);
    bedHeater = MakeLightButton(left.Cell(0, 2, kRow), "Bed heat on", false);
    bedTemp = MakeValueInput(left.Cell(1, 2, kRow), nullptr, 0, 150, 0, 60);
    bedTemp->tooltip("Bed target temperature");
    currentTemp = MakeOutput(left.Row(kRow, 0, 110), "Current temp");
    tempUpdateSpeed = MakeValueSlider(left.Row(kSlider, kLabelAbove), "Temperature update interval", 0.1, 10, 0.1, 3);
    tempReadingEnabled = MakeLightButton(left.Row(kRow), "Enable", true);
    runExtruder = MakeLightButton(left.Cell(0, 2, kRow), "Run extruder", false);
    reverse = MakeLightButton(left.Cell(1, 2, kRow), "Reverse", false);
    extruderSpeed = MakeValueSlider(left.Row(kSlider, kLabelAbove), "Speed", 5, 9999, 1, 3000);
    extruderLength = MakeValueSlider(left.Row(kSlider, kLabelAbove), "Length", 1, 850, 1, 150);
    extrude = MakeButton(left.Cell(0, 2, kRow), "Extrude");
    retract = MakeButton(left.Cell(1, 2, kRow), "Retract");
    speedMultiplier = MakeValueSlider(left.Row(kSlider, kLabelAbove), "Downstream speed multiplier", 0.01, 25, 0, 1);
    extrusionMultiplier =
        MakeValueSlider(left.Row(kSlider, kLabelAbove), "Downstream extrusion multiplier", 0.01, 25, 0, 1);
    On(heater, [](MainWindow& w, Fl_Widget& b) {
        // The printer and the graph are told separately, so both calls must follow the same button
        // state. The target is read at the click, and switching off gives the graph a target of 0.
        Printer(w).SetHeater(Pressed(b), static_cast<float>(w.targetTemp->value()));
        w.printerPanel->temperatures.SetExtruderTarget(Pressed(b) ? static_cast<float>(w.targetTemp->value()) : 0);
    });
    On(bedHeater, [](MainWindow& w, Fl_Widget& b) {
        Printer(w).SetBedHeater(Pressed(b), static_cast<float>(w.bedTemp->value()));
        w.printerPanel->temperatures.SetBedTarget(Pressed(b) ? static_cast<float>(w.bedTemp->value()) : 0);
    });
    On(bedTemp, [](MainWindow& w, Fl_Widget&) {
        // A new bed temperature goes out only while the bed heater is on; otherwise it waits in
        // the field until the button is pressed.
        if (w.bedHeater->value()) {
            Printer(w).SetBedHeater(true, static_cast<float>(w.bedTemp->value()));
            w.printerPanel->temperatures.SetBedTarget(static_cast<float>(w.bedTemp->value()));
        }
    });
    // Sent on Enter or on leaving the field, so typing 60 does not send a 6 on the way.
    bedTemp->when(FL_WHEN_ENTER_KEY | FL_WHEN_RELEASE);
    On(runExtruder, [](MainWindow& w, Fl_Widget& b) {
        // Once per press: with a stepper extruder the button springs back when
        // the lines are sent; a 3D-GCode extruder runs while it is down.
        if (w.settings().Use3DGcode) {
            // RunExtruder is not told whether to start or stop, so it is called only when the
            // button and the running state differ. A callback that finds them equal leaves the
            // extruder alone.
            if (Pressed(b) != Printer(w).extruderRunning)
                Printer(w).RunExtruder();
            return;
        }
        if (Pressed(b))
            Printer(w).RunExtruder();
        static_cast<Fl_Button&>(b).value(0);
    });
    On(extrude, [](MainWindow& w, Fl_Widget&) { Printer(w).Extrude(true); });
    On(retract, [](MainWindow& w, Fl_Widget&) { Printer(w).Extrude(false); });
    // Sets the direction only and sends nothing from here, like the speed and length sliders
    // below.
    On(reverse, [](MainWindow& w, Fl_Widget& b) { Printer(w).ExtruderForward = !Pressed(b); });
    On(extruderSpeed, [](MainWindow& w, Fl_Widget&) { Printer(w).ExtruderSpeed = static_cast<int>(w.extruderSpeed->value()); });
    On(extruderLength, [](MainWindow& w, Fl_Widget&) { Printer(w).ExtruderLength = static_cast<int>(w.extruderLength->value()); });
    // ReadControls passes on both multipliers and the temperature switch together, whichever
    // slider was moved.
    On(speedMultiplier, [](MainWindow& w, Fl_Widget&) { w.printerPanel->ReadControls(); });
    On(extrusionMultiplier, [](MainWindow& w, Fl_Widget&) { w.printerPanel->ReadControls(); });

    Column right(1005, allTop + 30, 265);
    for (int i = 0; i < Settings::CustomButtonCount; ++i) {
        // i % 2 fills the rows from left to right: buttons 1 and 2 share the first row, 3 and 4
        // the second.
        customButtons[i] = MakeButton(right.Cell(i % 2, 2, kRow), nullptr);
        customButtons[i]->labelsize(13);
        customButtons[i]->copy_label(("Custom button " + std::to_string(i + 1)).c_str());
        On(customButtons[i], [](MainWindow& w, Fl_Widget& b) {
            // SendCustomButton counts from 1, the array from 0.
            Printer(w).SendCustomButton(IndexOf(w.customButtons, &b) + 1);
        });
    }
    // The rows keep their places when the tab grows.
    interactiveTab->resizable(nullptr);
    interactiveTab->end();
}

void MainWindow::BuildCustomButtonsTab()
{
    const int top = printInnerTabs->y() + 20;
    const int bottom = printInnerTabs->y() + printInnerTabs->h();
    customButtonsTab = new Fl_Group(715, top, 565, bottom - top, "Custom buttons");
    Column c(725, top + 10, 545);
    buttonToEdit = new Fl_Value_Slider(0, 0, 10, 10, "Button to edit:");
    const Rect sliderRect = c.Row(kSlider, kLabelAbove);
    buttonToEdit->resize(sliderRect.x, sliderRect.y, sliderRect.w, sliderRect.h);
    buttonToEdit->type(FL_HORIZONTAL);
    buttonToEdit->align(FL_ALIGN_TOP_LEFT);
    // The slider shows numbers from 1. Its upper end must agree with Settings::CustomButtonCount,
    // which sizes the button grid on the interactive page.
    buttonToEdit->bounds(1, 20);
    buttonToEdit->step(1);
    buttonToEdit->value(1);
    buttonLabel = MakeInput(c.Row(kRow, 0, 90), "Button label:");
    // The editor takes what is left above the Save and Test row. With bottom at 825 and the column
    // at 600 it is 825 - 600 - 45 = 180 high.
    buttonGCode = MakeEditor(c.Row(bottom - c.y() - 45, kLabelAbove), "Button gcode");
    buttonSave = MakeButton(c.Cell(0, 2, kRow), "Save");
    buttonTest = MakeButton(c.Cell(1, 2, kRow), "Test");
    // ShowCustomButton counts from 0, unlike the slider and SendCustomButton.
    On(buttonToEdit, [](MainWindow& w, Fl_Widget&) { w.ShowCustomButton(static_cast<int>(w.buttonToEdit->value()) - 1); });
    On(buttonSave, [](MainWindow& w, Fl_Widget&) { w.StoreCustomButton(); });
    On(buttonTest, [](MainWindow& w, Fl_Widget&) {
        // Test sends the text in the editor, saved or not. The buffer's text() returns an
        // allocated copy that the caller must free, so it is moved into a string and released
        // before anything is sent.
        char* text = w.buttonGCode->buffer()->text();
        const std::string copy(text);
        std::free(text);
        Printer(w).SendButtonText(copy);
    });
    // The editor takes up the extra room when the page grows.
    customButtonsTab->resizable(buttonGCode);
    customButtonsTab->end();
    customButtonsTab->hide();
}

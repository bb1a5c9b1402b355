// The settings-bound controls driven as the user drives them (value, then the
// callback): each stores its setting and redraws the view or not as its row
// says; and the controls whose callbacks do more than store.
#include "WindowFixture.h"

#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Text_Buffer.H>

#include <functional>

#include "ui/window/PrinterPanel.h"

namespace {

// One row of the table below. The control and the setting are held as functions rather than
// pointers, because the table is built before any window or settings object exists; a test applies
// them to its own window and settings.
struct BoundRow {
    const char* name;
    std::function<Fl_Widget*(MainWindow&)> widget;
    // Switches take 0 or 1. Whole-number settings get a fraction on purpose in several rows, such
    // as 3.7, so that truncation to 3 can be told from rounding to 4.
    double value;                              // put into the control
    // Returns double whatever the field's type, so that switches, whole numbers and floats share
    // one comparison; a true switch reads as 1.
    std::function<double(const Settings&)> setting;
    // Float settings are written with an f suffix where the decimal has no exact float: 3.3f
    // widens to about 3.29999995, which is what the setting can hold.
    double stored;                             // what the setting must hold afterwards
    bool redraw;
};

// The argument is pasted as text after "m.", so an array element such as polygonColour[0] works as
// well as a plain member. The explicit return type converts the different control pointers to
// Fl_Widget*.
#define W(member) [](MainWindow& m) -> Fl_Widget* { return m.member; }
// Pasting works for nested fields too: F(m_fVolume.x) reads s.m_fVolume.x. The return type does
// the conversion to double.
#define F(field) [](const Settings& s) -> double { return s.field; }

// Typed from the control tables: setting, kind (float, whole number truncated,
// switch) and whether the view is redrawn.
const std::vector<BoundRow> kRows = {
    {"ShellOnly", W(shellOnly), 1, F(ShellOnly), 1, true},
    {"ShellCount", W(shellCount), 3.7, F(ShellCount), 3, true},
    {"InfillRotation", W(infillRotation), 30, F(InfillRotation), 30, true},
    {"InfillRotationPrLayer", W(infillRotationPrLayer), 60, F(InfillRotationPrLayer), 60, true},
    {"InfillDistance", W(infillDistance), 3.3, F(InfillDistance), 3.3f, true},
    {"InfillMultiplier", W(infillMultiplier), 1.5, F(InfillMultiplier), 1.5, true},
    {"AltInfillDistance", W(altInfillDistance), 4.1, F(AltInfillDistance), 4.1f, true},
    {"SolidTopLayers", W(solidTopLayers), 3.7, F(SolidTopLayers), 3, true},
    {"SolidBottomLayers", W(solidBottomLayers), 2, F(SolidBottomLayers), 2, true},
    {"SolidInfillDistance", W(solidInfillDistance), 0.55, F(SolidInfillDistance), 0.55f, true},
    {"RaftEnable", W(raftEnable), 1, F(RaftEnable), 1, true},
    {"ApronPreview", W(apronPreview), 0, F(ApronPreview), 0, false},
    {"Optimization", W(optimization), 0.2, F(Optimization), 0.2f, true},
    {"HoleCompensation", W(holeCompensation), -0.15, F(HoleCompensation), -0.15f, true},
    {"FanThreshold", W(fanThreshold), 12.5, F(FanThreshold), 12.5, true},
    {"DisplayPolygons", W(displayPolygons), 0, F(DisplayPolygons), 0, true},
    {"PolygonHue", W(polygonColour[0]), 0.25, F(PolygonHue), 0.25, true},
    {"PolygonSat", W(polygonColour[1]), 0.75, F(PolygonSat), 0.75, true},
    {"PolygonVal", W(polygonColour[2]), 0.125, F(PolygonVal), 0.125, true},
    {"PolygonOpasity", W(polygonOpacity), 0.3, F(PolygonOpasity), 0.3f, true},
    {"DisplayWireframe", W(displayWireframe), 1, F(DisplayWireframe), 1, true},
    {"DisplayWireframeShaded", W(displayWireframeShaded), 0, F(DisplayWireframeShaded), 0, true},
    {"WireframeHue", W(wireframeColour[0]), 0.1, F(WireframeHue), 0.1f, true},
    {"WireframeSat", W(wireframeColour[1]), 0.2, F(WireframeSat), 0.2f, true},
    {"WireframeVal", W(wireframeColour[2]), 0.3, F(WireframeVal), 0.3f, true},
    {"DisplayNormals", W(displayNormals), 1, F(DisplayNormals), 1, true},
    {"NormalsHue", W(normalsColour[0]), 0.4, F(NormalsHue), 0.4f, true},
    {"NormalsSat", W(normalsColour[1]), 0.5, F(NormalsSat), 0.5, true},
    {"NormalsVal", W(normalsColour[2]), 0.6, F(NormalsVal), 0.6f, true},
    {"NormalsLength", W(normalsLength), 12.5, F(NormalsLength), 12.5, true},
    {"DisplayEndpoints", W(displayEndpoints), 1, F(DisplayEndpoints), 1, true},
    {"EndpointsHue", W(endpointsColour[0]), 0.7, F(EndpointsHue), 0.7f, true},
    {"EndpointsSat", W(endpointsColour[1]), 0.8, F(EndpointsSat), 0.8f, true},
    {"EndpointsVal", W(endpointsColour[2]), 0.9, F(EndpointsVal), 0.9f, true},
    {"EndPointSize", W(endPointSize), 4.5, F(EndPointSize), 4.5, true},
    {"DisplayBBox", W(displayBBox), 1, F(DisplayBBox), 1, true},
    {"Highlight", W(highlight), 0.35, F(Highlight), 0.35f, true},
    {"DisplayGCode", W(displayGCode), 0, F(DisplayGCode), 0, true},
    {"GCodeExtrudeHue", W(extrudeColour[0]), 0.11, F(GCodeExtrudeHue), 0.11f, true},
    {"GCodeExtrudeSat", W(extrudeColour[1]), 0.22, F(GCodeExtrudeSat), 0.22f, true},
    {"GCodeExtrudeVal", W(extrudeColour[2]), 0.33, F(GCodeExtrudeVal), 0.33f, true},
    {"LuminanceShowsSpeed", W(luminanceShowsSpeed), 1, F(LuminanceShowsSpeed), 1, true},
    {"GCodeMoveHue", W(moveColour[0]), 0.44, F(GCodeMoveHue), 0.44f, true},
    {"GCodeMoveSat", W(moveColour[1]), 0.55, F(GCodeMoveSat), 0.55f, true},
    {"GCodeMoveVal", W(moveColour[2]), 0.66, F(GCodeMoveVal), 0.66f, true},
    {"GCodeDrawStart", W(gcodeDrawStart), 0.1, F(GCodeDrawStart), 0.1f, true},
    {"GCodeDrawEnd", W(gcodeDrawEnd), 0.9, F(GCodeDrawEnd), 0.9f, true},
    {"DisplayCuttingPlane", W(displayCuttingPlane), 1, F(DisplayCuttingPlane), 1, true},
    {"DisplayinFill", W(displayInfill), 0, F(DisplayinFill), 0, true},
    {"DisplayAllLayers", W(displayAllLayers), 1, F(DisplayAllLayers), 1, true},
    {"CuttingPlaneValue", W(cuttingPlaneValue), 0.75, F(CuttingPlaneValue), 0.75, true},
    {"DrawCPVertexNumbers", W(cuttingPlaneNumbers[0]), 1, F(DrawCPVertexNumbers), 1, true},
    {"DrawCPLineNumbers", W(cuttingPlaneNumbers[1]), 1, F(DrawCPLineNumbers), 1, true},
    {"DrawCPPolygonNumbers", W(cuttingPlaneNumbers[2]), 1, F(DrawCPPolygonNumbers), 1, true},
    {"DisplayDebuginFill", W(displayDebugInfill), 1, F(DisplayDebuginFill), 1, true},
    {"DrawVertexNumbers", W(drawVertexNumbers), 1, F(DrawVertexNumbers), 1, true},
    {"DrawLineNumbers", W(drawLineNumbers), 1, F(DrawLineNumbers), 1, true},
    {"Examine", W(examine), 0.25, F(Examine), 0.25, true},
    {"KeepLines", W(keepLines), 250.9, F(KeepLines), 250, false},
    {"FileLogginEnabled", W(fileLogging), 0, F(FileLogginEnabled), 0, false},
    {"ClearLogfilesWhenPrintStarts", W(clearLogsOnPrint), 0, F(ClearLogfilesWhenPrintStarts), 0, false},
    {"TempUpdateSpeed", W(tempUpdateSpeed), 4.5, F(TempUpdateSpeed), 4.5, false},
    {"TempReadingEnabled", W(tempReadingEnabled), 0, F(TempReadingEnabled), 0, false},
    {"UseIncrementalEcode", W(incrementalEcode), 0, F(UseIncrementalEcode), 0, false},
    {"Use3DGcode", W(use3DGcode), 1, F(Use3DGcode), 1, false},
    {"ExtrudedMaterialWidth", W(extrudedMaterialWidth), 0.5, F(ExtrudedMaterialWidth), 0.5, true},
    {"extrusionFactor", W(extrusionFactor), 1.25, F(extrusionFactor), 1.25, false},
    {"LayerThickness", W(layerThickness), 0.25, F(LayerThickness), 0.25, true},
    {"MinPrintSpeedXY", W(minPrintSpeedXY), 1200, F(MinPrintSpeedXY), 1200, false},
    {"MaxPrintSpeedXY", W(maxPrintSpeedXY), 3300, F(MaxPrintSpeedXY), 3300, false},
    {"MinPrintSpeedZ", W(minPrintSpeedZ), 60, F(MinPrintSpeedZ), 60, false},
    {"MaxPrintSpeedZ", W(maxPrintSpeedZ), 140, F(MaxPrintSpeedZ), 140, false},
    {"EnableAntiooze", W(enableAntiooze), 1, F(EnableAntiooze), 1, true},
    {"AntioozeDistance", W(antioozeDistance), 3.5, F(AntioozeDistance), 3.5, true},
    {"AntioozeSpeed", W(antioozeSpeed), 1500, F(AntioozeSpeed), 1500, true},
    {"EnableAcceleration", W(enableAcceleration), 1, F(EnableAcceleration), 1, true},
    {"DistanceToReachFullSpeed", W(distanceToReachFullSpeed), 2.5, F(DistanceToReachFullSpeed), 2.5, false},
    {"ReceivingBufferSize", W(receivingBufferSize), 7.9, F(ReceivingBufferSize), 7, false},
    {"m_fVolume.x", W(volume[0]), 210, F(m_fVolume.x), 210, true},
    {"m_fVolume.y", W(volume[1]), 190, F(m_fVolume.y), 190, true},
    {"m_fVolume.z", W(volume[2]), 120, F(m_fVolume.z), 120, true},
    {"PrintMargin.x", W(printMargin[0]), 5, F(PrintMargin.x), 5, true},
    {"PrintMargin.y", W(printMargin[1]), 6, F(PrintMargin.y), 6, true},
    {"PrintMargin.z", W(printMargin[2]), -1.5, F(PrintMargin.z), -1.5, true},
    {"RaftSize", W(raftSize), 2.5, F(RaftSize), 2.5, true},
    {"RaftBaseLayerCount", W(raftBaseLayerCount), 2.6, F(RaftBaseLayerCount), 2, false},
    {"RaftMaterialPrDistanceRatio", W(raftBaseMaterialRatio), 1.5, F(RaftMaterialPrDistanceRatio), 1.5, false},
    {"RaftRotation", W(raftRotation), 45, F(RaftRotation), 45, false},
    {"RaftBaseDistance", W(raftBaseDistance), 3.5, F(RaftBaseDistance), 3.5, false},
    {"RaftBaseThickness", W(raftBaseThickness), 1.5, F(RaftBaseThickness), 1.5, false},
    {"RaftBaseTemperature", W(raftBaseTemperature), 1.25, F(RaftBaseTemperature), 1.25, false},
    {"RaftInterfaceLayerCount", W(raftInterfaceLayerCount), 3.2, F(RaftInterfaceLayerCount), 3, false},
    {"RaftInterfaceMaterialPrDistanceRatio", W(raftInterfaceMaterialRatio), 0.5, F(RaftInterfaceMaterialPrDistanceRatio), 0.5, false},
    {"RaftRotationPrLayer", W(raftRotationPrLayer), 30, F(RaftRotationPrLayer), 30, false},
    {"RaftInterfaceDistance", W(raftInterfaceDistance), 2.5, F(RaftInterfaceDistance), 2.5, false},
    {"RaftInterfaceThickness", W(raftInterfaceThickness), 0.5, F(RaftInterfaceThickness), 0.5, false},
    {"RaftInterfaceTemperature", W(raftInterfaceTemperature), 1.5, F(RaftInterfaceTemperature), 1.5, false},
};

// Puts a value into a control without running its callback; FLTK runs callbacks for user events,
// not for value(), so the caller has to follow with do_callback(). Any widget that is not a
// valuator is taken to be a button, so a row for another kind of control needs a branch of its own
// here.
void SetValue(Fl_Widget* widget, double value)
{
    // Fl_Valuator::value() does not clamp to the control's range, so the callback sees exactly the
    // number in the row.
    if (auto* v = dynamic_cast<Fl_Valuator*>(widget))
        v->value(value);
    else
        static_cast<Fl_Button*>(widget)->value(value != 0);
}

// Modify callback for a text buffer. It counts the calls that insert something, not the
// characters: a thousand lines added in one insertion count as 1. The buffer also reports
// deletions and style changes, which have nothing inserted and are skipped. The last argument must
// point to an int that outlives the registration.
void CountInserts(int, int inserted, int, int, const char*, void* count)
{
    if (inserted > 0)
        ++*static_cast<int*>(count);
}

// Fixture for tests that need the window on screen, with helpers to watch for redraw requests on
// the view and to read the newest line of the communication log.
class ShownWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the lines after it already use the window.
        WindowTest::SetUp();
        w().Show();
        Turn();
        // Draws pending damage now instead of at the next wait, so that a test starts from a
        // window that has been drawn.
        Fl::flush();
    }
    // Nothing handles events between the two, so only the callback's own
    // request can mark the view (windows of other tests on the same display
    // expose it at any time).
    void ForgetRedraws() { w().view->clear_damage(); }
    // Tests the one bit that redraw() sets. Other damage bits, such as the one a parent gets when
    // a child needs drawing, do not count as a request to redraw the view.
    bool ViewRedrawRequested() { return (w().view->damage() & FL_DAMAGE_ALL) != 0; }
    // Gives the newest line of the communication log, or an empty string when the log has none. In
    // the fan test the checks are made right after the callback, so the command sought has to be
    // the last line.
    std::string LastLogLine()
    {
        // Drained before the browser is read, so the size and the text below are taken from the
        // log after that step.
        w().printerPanel->Drain();
        Fl_Multi_Browser* log = w().communicationLog;
        // Browser lines are numbered from 1, so size() is the number of the last line, and an
        // empty log has no line to ask for.
        return log->size() > 0 ? log->text(log->size()) : "";
    }
};

}  // namespace

// All rows run against one window, so settings stored by earlier rows stay in force for later
// ones; a row checks only its own setting.
TEST_F(ShownWindowTest, EachSettingsControlStoresItsSettingAndRedrawsAsItsRowSays)
{
    // Table order matters. EnableAntiooze and EnableAcceleration are switched to 1 before the rows
    // of the sliders they govern; with 0 there, those sliders would be inactive and the assertion
    // below would end the whole test.
    for (const BoundRow& row : kRows) {
        SCOPED_TRACE(row.name);
        Fl_Widget* widget = row.widget(w());
        // A user cannot operate an inactive control, but do_callback() would run regardless, so
        // this is checked separately. The apron preview is the one control allowed to be inactive.
        ASSERT_TRUE(widget->active() || widget == w().apronPreview);
        ForgetRedraws();
        SetValue(widget, row.value);
        widget->do_callback();
        // The tolerance absorbs float rounding, about 5e-8 for 3.3, yet is far too small to hide a
        // missing truncation such as 3.7 for 3.
        EXPECT_NEAR(row.setting(s()), row.stored, 1e-6);
        // Compared in both directions: a needless redraw fails a row just as a missing one does.
        EXPECT_EQ(ViewRedrawRequested(), row.redraw);
    }
}

// Writes settings of different types directly, copies them once, and then reads the controls back.
TEST_F(ShownWindowTest, CopySettingsToGUIShowsEverySettingAndLeavesKeylessSwitchesAlone)
{
    s().LayerThickness = 0.3f;
    s().ShellCount = 4;
    s().DisplayWireframe = true;
    s().m_fVolume.y = 111;
    s().ShrinkQuality = ShrinkAlgorithm::Merrow;
    s().AltInfillLayers = "0,-1";
    s().SolidTopLayers = 5;
    s().HoleCompensation = 0.25f;
    // The port name and the speed below are each shown by two controls, and both have to follow
    // the one setting.
    s().m_sPortName = "/dev/ttyUSB3";
    s().m_iSerialSpeed = 57600;
    s().CustomButtonLabels[4] = "Bed level";
    s().GCodeStartText = "G21 ; start";
    // Control and setting are made to disagree, so a copy that touched this switch would turn it
    // to 0.
    w().displayBBox->value(1);
    s().DisplayBBox = false;
    w().CopySettingsToGUI();
    EXPECT_NEAR(w().layerThickness->value(), 0.3, 1e-6);
    EXPECT_EQ(w().shellCount->value(), 4);
    EXPECT_EQ(w().displayWireframe->value(), 1);
    EXPECT_EQ(w().volume[1]->value(), 111);
    // The choice shows the enumerator's number as its entry, so Merrow is entry 2.
    EXPECT_EQ(w().shrinkAlgorithm->value(), 2);
    EXPECT_STREQ(w().altInfillLayers->value(), "0,-1");
    EXPECT_EQ(w().solidTopLayers->value(), 5);
    EXPECT_NEAR(w().holeCompensation->value(), 0.25, 1e-6);
    EXPECT_STREQ(w().simplePort->value(), "/dev/ttyUSB3");
    EXPECT_STREQ(w().dialogPort->value(), "/dev/ttyUSB3");
    EXPECT_EQ(w().simpleSpeed->value(), 57600);
    EXPECT_EQ(w().dialogSpeed->value(), 57600);
    EXPECT_STREQ(w().customButtons[4]->label(), "Bed level");
    // "G21 ; start" has 11 characters; checking the length avoids the allocated copy that text()
    // returns.
    EXPECT_EQ(w().startEditor->buffer()->length(), 11);
    EXPECT_EQ(w().displayBBox->value(), 1);  // no key: the control keeps what the user set

    // A shrink quality outside the list leaves the choice as it was.
    s().ShrinkQuality = ShrinkAlgorithm(7);
    w().CopySettingsToGUI();
    EXPECT_EQ(w().shrinkAlgorithm->value(), 2);
}

TEST_F(ShownWindowTest, ShrinkingChoiceStoresTheAlgorithmOfEachEntry)
{
    // Starting at 2 and then going to 0 and 1 makes each later step a real change, so a callback
    // that stored nothing would leave the previous entry's algorithm behind and fail.
    for (int entry : {2, 0, 1}) {
        w().shrinkAlgorithm->value(entry);
        ForgetRedraws();
        w().shrinkAlgorithm->do_callback();
        EXPECT_EQ(s().ShrinkQuality, ShrinkAlgorithm(entry));
        EXPECT_TRUE(ViewRedrawRequested());
    }
}

TEST_F(ShownWindowTest, CropRangeNarrowsBothSlidersAndResetWidensThemWithoutMovingValues)
{
    // Only the sliders are moved; their own callbacks are not run, so the crop has to work from
    // what the sliders show.
    w().gcodeDrawStart->value(0.2);
    w().gcodeDrawEnd->value(0.6);
    w().cropRange->do_callback();
    for (Fl_Slider* slider : {w().gcodeDrawStart, w().gcodeDrawEnd}) {
        // The limits pass through float: 0.2f is about 0.20000000298 as a double, and this
        // comparison is strict enough to tell it from 0.2.
        EXPECT_DOUBLE_EQ(slider->minimum(), double(0.2f));
        EXPECT_DOUBLE_EQ(slider->maximum(), double(0.6f));
    }
    // Taken after the crop, so the comparison at the end covers the reset alone.
    const float start = s().GCodeDrawStart, end = s().GCodeDrawEnd;
    w().resetCropRange->do_callback();
    for (Fl_Slider* slider : {w().gcodeDrawStart, w().gcodeDrawEnd}) {
        EXPECT_EQ(slider->minimum(), 0);
        EXPECT_EQ(slider->maximum(), 1);
    }
    // The value is still the double 0.2, which lies just below the cropped minimum of 0.2f.
    // Clamping to the narrowed range would therefore show up here.
    EXPECT_DOUBLE_EQ(w().gcodeDrawStart->value(), 0.2);
    EXPECT_DOUBLE_EQ(w().gcodeDrawEnd->value(), 0.6);
    EXPECT_EQ(s().GCodeDrawStart, start);
    EXPECT_EQ(s().GCodeDrawEnd, end);
}

TEST_F(ShownWindowTest, FanValuesFromVoltage)
{
    // "Voltage" released at 12 presses "Fan on" and sends 255.
    w().voltage->value(12);
    w().voltage->do_callback();
    EXPECT_EQ(w().fanOn->value(), 1);
    EXPECT_NE(LastLogLine().find("M106 S255"), std::string::npos) << LastLogLine();
    // "Fan on" with "Voltage" at 5 sends 106; released it turns the fan off.
    w().voltage->value(5);
    // do_callback() does not toggle a button, so its new state is set by hand before each call.
    w().fanOn->value(1);
    w().fanOn->do_callback();
    EXPECT_NE(LastLogLine().find("M106 S106"), std::string::npos) << LastLogLine();
    w().fanOn->value(0);
    w().fanOn->do_callback();
    EXPECT_NE(LastLogLine().find("M107"), std::string::npos) << LastLogLine();
}

TEST_F(ShownWindowTest, DebugShowsAndHidesItsControlsWithoutChangingTheirSettings)
{
    // Set in the settings only and not copied to the controls, so a callback that stored the
    // controls' values while showing or hiding them could be noticed.
    s().DisplayDebuginFill = true;
    s().Examine = 0.4f;
    w().displayDebug->value(1);
    w().displayDebug->do_callback();
    // visible() reports the widget's own flag and ignores its parents, so the tab holding it need
    // not be in front.
    EXPECT_TRUE(w().displayDebugInfill->visible());
    EXPECT_TRUE(w().examine->visible());
    // The button is at 1 here, so storing it would have made this true.
    EXPECT_FALSE(s().DisplayDebug);  // stores nothing
    w().displayDebug->value(0);
    // Cleared just before the release, so the redraw check at the end concerns hiding, not
    // showing.
    ForgetRedraws();
    w().displayDebug->do_callback();
    EXPECT_FALSE(w().examine->visible());
    EXPECT_FALSE(w().displayDebugInfill->visible());
    EXPECT_TRUE(s().DisplayDebuginFill);
    EXPECT_FLOAT_EQ(s().Examine, 0.4f);
    EXPECT_TRUE(ViewRedrawRequested());
}

TEST_F(ShownWindowTest, ThicknessRatioSlidersEachChangeOnlyTheirOwnSetting)
{
    // Remembered before the base slider moves, to show that its callback leaves the interface
    // thickness alone; the second half checks the reverse against 2.2.
    const float interface = s().RaftInterfaceThickness;
    w().raftBaseThickness->value(2.2);
    w().raftBaseThickness->do_callback();
    EXPECT_FLOAT_EQ(s().RaftBaseThickness, 2.2f);
    EXPECT_EQ(s().RaftInterfaceThickness, interface);
    w().raftInterfaceThickness->value(0.7);
    w().raftInterfaceThickness->do_callback();
    EXPECT_FLOAT_EQ(s().RaftInterfaceThickness, 0.7f);
    EXPECT_FLOAT_EQ(s().RaftBaseThickness, 2.2f);
}

TEST_F(ShownWindowTest, AntioozeAndAccelerationSwitchTheirSliders)
{
    // Active at construction whatever the setting says.
    EXPECT_TRUE(w().antioozeDistance->active());
    EXPECT_TRUE(w().distanceToReachFullSpeed->active());
    // Pairs a switch with the sliders that are active only while it is pressed, so that both
    // switches go through the same steps.
    struct Case {
        Fl_Light_Button* button;
        std::vector<Fl_Widget*> dependents;
    };
    for (const Case& c : {Case{w().enableAntiooze, {w().antioozeDistance, w().antioozeSpeed}},
                          Case{w().enableAcceleration, {w().distanceToReachFullSpeed}}}) {
        // The sliders start active, so releasing first proves that the callback disables them;
        // pressing and releasing again covers both changes.
        for (int pressed : {0, 1, 0}) {
            c.button->value(pressed);
            c.button->do_callback();
            for (Fl_Widget* d : c.dependents)
                EXPECT_EQ(d->active() != 0, pressed == 1) << c.button->label();
        }
    }
}

// Changing the port or speed has to update the twin control without refreshing the whole window
// from the settings, which would replace editor text that has not been saved.
TEST_F(ShownWindowTest, TypingAPortNameKeepsUnsavedEditorTexts)
{
    w().startEditor->buffer()->text("G28 ; typed, not saved");
    w().buttonGCode->buffer()->text("M42 P4");
    // Two stages of typing: the unfinished name is stored and mirrored just like the full one.
    for (const char* typed : {"/dev/tty", "/dev/ttyACM0"}) {
        w().simplePort->value(typed);
        w().simplePort->do_callback();
        EXPECT_EQ(s().m_sPortName, typed);
        EXPECT_STREQ(w().dialogPort->value(), typed);
    }
    // The fraction tells truncation from rounding, which would give 115201.
    w().dialogSpeed->value(115200.7);
    w().dialogSpeed->do_callback();
    EXPECT_EQ(s().m_iSerialSpeed, 115200);
    EXPECT_EQ(w().simpleSpeed->value(), 115200);
    // Typed as text, as the user does: the field's own parsing keeps the number.
    w().simpleSpeed->input.value("57600");
    // The inner text field's callback parses the text and then triggers the value control's own
    // callback, so the setting follows from one call.
    w().simpleSpeed->input.do_callback();
    EXPECT_EQ(s().m_iSerialSpeed, 57600);
    EXPECT_EQ(w().dialogSpeed->value(), 57600);
    // text() returns a copy allocated with malloc, which the caller must release with free().
    char* text = w().startEditor->buffer()->text();
    EXPECT_STREQ(text, "G28 ; typed, not saved");
    free(text);
    text = w().buttonGCode->buffer()->text();
    EXPECT_STREQ(text, "M42 P4");
    free(text);
}

TEST_F(ShownWindowTest, CustomButtonEditorStoresTextAndCaptionOfTheChosenButton)
{
    // Buttons are numbered from 1 in the control and from 0 in the settings, so 20 is index 19.
    w().buttonToEdit->value(20);
    // Has to run before the caption and text are typed, because choosing a button loads its stored
    // texts into the editor and would overwrite them.
    w().buttonToEdit->do_callback();
    w().buttonLabel->value("Cool down");
    w().buttonGCode->buffer()->text("M104 S0");
    w().buttonSave->do_callback();
    EXPECT_EQ(s().CustomButtonTexts[19], "M104 S0");
    EXPECT_EQ(s().CustomButtonLabels[19], "Cool down");
    EXPECT_STREQ(w().customButtons[19]->label(), "Cool down");
    // Choosing another button shows its own texts.
    w().buttonToEdit->value(1);
    w().buttonToEdit->do_callback();
    // Number 1 is index 0; the editor must have dropped what was typed for button 20.
    EXPECT_STREQ(w().buttonLabel->value(), s().CustomButtonLabels[0].c_str());
    EXPECT_EQ(w().buttonGCode->buffer()->length(), int(s().CustomButtonTexts[0].size()));
}

// Appended text is gathered and put into the editor's buffer in one insertion, so a long result
// does not update the editor line by line.
TEST_F(ShownWindowTest, ResultEditorTakesAppendsOncePerLoopTurn)
{
    int modifications = 0;
    w().resultEditor->buffer()->add_modify_callback(&CountInserts, &modifications);
    for (int i = 0; i < 1000; ++i)
        w().app->AddText("G1 X" + std::to_string(i) + "\n");
    // Still 0 after a thousand appends, because nothing reaches the buffer until the event loop
    // turns.
    EXPECT_EQ(modifications, 0);
    Turn();
    EXPECT_EQ(modifications, 1);
    EXPECT_EQ(w().app->Result().Text().substr(0, 6), "G1 X0\n");
    // Reading the text never misses what is still gathered.
    w().app->AddText("M2\n");
    // No loop turn comes between the append and this read, so Result() itself has to bring in the
    // gathered text.
    const std::string text = w().app->Result().Text();
    EXPECT_EQ(text.substr(text.size() - 3), "M2\n");
    // The counter is a local variable, so the callback must be gone before the test returns.
    // Removal matches both the function and the pointer given at registration.
    w().resultEditor->buffer()->remove_modify_callback(&CountInserts, &modifications);
}

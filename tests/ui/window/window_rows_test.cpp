// Every control of the window, typed from the control tables by hand: it must
// exist in its tab, in this order, with this label, kind, range and initial
// value. Nothing here is derived from the window's own code.
#include "WindowFixture.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Tree.H>

#include <cmath>
#include <typeinfo>

namespace {

// Holds hand-typed tables of the window's controls against the widgets that were really built.
// Collect flattens a tab or dialog into a list of controls, KindOf names the kind of each, and
// ExpectRows walks a table and that list side by side, checking label, kind, range, start value
// and whether the control is active. A second test covers tab names, start pages, sizes and
// tooltips. Both read a freshly built window and change nothing in it, so the values they see are
// the starting ones.
enum class Kind { Button, Light, Return, ValueSlider, Slider, ValueInput, Input, Output, PortList, Choice, Editor,
                  List, Tree, Caption };

// The enum value is the index into names, so a new Kind needs its name at the same place in this
// list.
const char* KindName(Kind k)
{
    static const char* const names[] = {"button", "light button", "return button", "value slider", "slider",
                                        "value input", "text input", "text output", "input with list", "choice",
                                        "text editor", "multi-line list", "tree", "static text"};
    return names[int(k)];
}

// Compares exact types, because many of these classes derive from one another: a light button is
// also an Fl_Button, a value slider an Fl_Slider, an Fl_Output an Fl_Input and a text editor an
// Fl_Text_Display. A dynamic_cast would report the base kind. A class derived from one of these
// gives false and leaves kind untouched.
bool KindOf(const Fl_Widget* w, Kind& kind)
{
    const std::type_info& t = typeid(*w);
    if (t == typeid(Fl_Button)) kind = Kind::Button;
    else if (t == typeid(Fl_Light_Button)) kind = Kind::Light;
    else if (t == typeid(Fl_Return_Button)) kind = Kind::Return;
    else if (t == typeid(Fl_Value_Slider)) kind = Kind::ValueSlider;
    else if (t == typeid(Fl_Slider)) kind = Kind::Slider;
    else if (t == typeid(Fl_Value_Input)) kind = Kind::ValueInput;
    else if (t == typeid(Fl_Input)) kind = Kind::Input;
    else if (t == typeid(Fl_Output)) kind = Kind::Output;
    else if (t == typeid(Fl_Input_Choice)) kind = Kind::PortList;
    else if (t == typeid(Fl_Choice)) kind = Kind::Choice;
    else if (t == typeid(Fl_Text_Editor)) kind = Kind::Editor;
    else if (t == typeid(Fl_Multi_Browser)) kind = Kind::List;
    else if (t == typeid(Fl_Tree)) kind = Kind::Tree;
    else if (t == typeid(Fl_Text_Display)) kind = Kind::Caption;
    else return false;
    return true;
}

// Controls of a group in creation order, looking inside plain groups and tab sets.
void Collect(Fl_Group* group, std::vector<Fl_Widget*>& out)
{
    for (int i = 0; i < group->children(); ++i) {
        Fl_Widget* child = group->child(i);
        Kind kind;
        // The kind is tested before the group, since input choices, browsers, trees and text
        // displays are groups themselves in FLTK, and their inner fields and scroll bars would
        // otherwise be collected as controls. Anything that is neither a known kind nor a group,
        // such as a plain box, is dropped. Hidden children count, so pages need not be opened
        // first.
        if (KindOf(child, kind))
            out.push_back(child);
        else if (auto* inner = dynamic_cast<Fl_Group*>(child))
            Collect(inner, out);
    }
}

// NaN is not equal even to itself, so a row's numbers must be tested with std::isnan, never with
// == X.
constexpr double X = NAN;  // not given in the table

// One line of a table. The label is a bare pointer that the row does not own, so the text must
// outlive the row; string literals do, and PrintRows takes care of the labels it builds. Fields
// left at their defaults are not checked, except inactive: a row that does not set it demands an
// active control.
struct Row {
    const char* label;
    Kind kind;
    double min = X, max = X, step = X, initial = X;
    int on = -1;  // light buttons: 1 on, 0 off
    bool inactive = false;
};

Row B(const char* l) { return {l, Kind::Button}; }
// The four X fill min, max, step and initial, so that the 0 lands in on.
Row Off(const char* l) { return {l, Kind::Light, X, X, X, X, 0}; }
Row On(const char* l) { return {l, Kind::Light, X, X, X, X, 1}; }
Row VS(const char* l, double min, double max, double step, double initial) { return {l, Kind::ValueSlider, min, max, step, initial}; }
Row VI(const char* l, double min, double max, double step, double initial) { return {l, Kind::ValueInput, min, max, step, initial}; }
Row Text(const char* l) { return {l, Kind::Caption}; }
Row In(const char* l) { return {l, Kind::Input}; }
// Takes the row by value, so it can wrap any other helper: Inactive(Off("Preview")) asks for a
// light button that is both off and greyed.
Row Inactive(Row r) { r.inactive = true; return r; }
Row Hsv(const char* l) { return VS(l, 0, 1, X, 0.5); }

// Looks for each row only behind the widget matched before it, which is what checks the order.
// Controls that no row mentions are skipped without a failure. Where labels repeat, the order and
// the ranges tell them apart: were the first "X" of kInputFile gone, its row would match the next
// "X", whose range of -360 to 360 is not the expected -300 to 300.
void ExpectRows(Fl_Group* tab, const std::vector<Row>& rows)
{
    std::vector<Fl_Widget*> widgets;
    Collect(tab, widgets);
    size_t at = 0;
    for (const Row& row : rows) {
        const std::string label = row.label;
        size_t found = at;
        Kind kind = Kind::Button;
        // The bound is tested first, and KindOf has to run before kind is compared, because it
        // fills it in. A widget without a label counts as one labelled "".
        while (found < widgets.size() &&
               !(KindOf(widgets[found], kind) && kind == row.kind &&
                 label == (widgets[found]->label() ? widgets[found]->label() : "")))
            ++found;
        // A missing control ends this table only: ASSERT returns from ExpectRows, and the calling
        // test goes on with the next tab. Searching on would have no sound place to start from.
        ASSERT_LT(found, widgets.size()) << tab->label() << ": no " << KindName(row.kind) << " \"" << label
                                         << "\" after the control before it";
        Fl_Widget* w = widgets[found];
        at = found + 1;
        SCOPED_TRACE(std::string(tab->label() ? tab->label() : "") + ": " + label);
        // Sliders, value sliders and value inputs all derive from Fl_Valuator; for the other kinds
        // the cast gives null and the numbers are passed over.
        if (auto* v = dynamic_cast<Fl_Valuator*>(w)) {
            if (!std::isnan(row.min)) {
                EXPECT_DOUBLE_EQ(v->minimum(), row.min);
            }
            if (!std::isnan(row.max)) {
                EXPECT_DOUBLE_EQ(v->maximum(), row.max);
            }
            // FLTK stores a step as a fraction and divides it again when asked, so a tiny
            // difference is allowed here, unlike for the limits.
            if (!std::isnan(row.step)) {
                EXPECT_NEAR(v->step(), row.step, 1e-12);
            }
            if (!std::isnan(row.initial)) {
                EXPECT_NEAR(v->value(), row.initial, 1e-9);
            }
        }
        // Only Off and On set this field, and both ask for Kind::Light. The search has already
        // matched that kind, so the cast to the base class Fl_Button holds.
        if (row.on >= 0) {
            EXPECT_EQ(static_cast<Fl_Button*>(w)->value(), row.on);
        }
        // active() reads the widget's own flag, not its parents', so a control inside a greyed
        // group still counts as active here.
        EXPECT_EQ(w->active() == 0, row.inactive);
    }
}

// Value sliders with no range given go from 0 to 1.
const std::vector<Row> kSimple = {
    B("Load STL"), B("Convert to GCode"), B("Load GCode"),
    Text("Then you want to load an STL model"), Text("And convert it into GCODE"),
    Text("Or just load previously generated GCODE directly"),
    Off("Connect to printer"), Text("First lets connect to the printer"),
    {"Port:", Kind::PortList}, {"Speed:", Kind::ValueInput},
    B("Print"), Text("Make a print"),
    B("Calibration Print"), Text("Makes a test print with various settings. (Disabled)"),
};

// Three sets of X, Y and Z follow one another, and only their order and ranges tell them apart.
// The first two sets give no start value, so theirs is not checked.
const std::vector<Row> kInputFile = {
    B("Load STL"), Inactive(B("Save STL")), On("Fix STL errors"), B("Save settings"), B("Load RFO"),
    B("New RFO Object"), B("Load Settings..."), B("Save Settings As..."), B("Delete"), B("Save RFO"),
    B("Duplicate"), {"", Kind::Tree},
    VI("X", -300, 300, 0.1, X), VI("Y", -300, 300, 0.1, X), VI("Z", -300, 300, 0.01, X),
    VI("X", -360, 360, 1, X), VI("Y", -360, 360, 1, X), VI("Z", -360, 360, 1, X),
    VI("X", -100, 100, 0.01, 1), VI("Y", -100, 100, 0.01, 1), VI("Z", -100, 100, 0.01, 1), On("All axis"),
    In("Object name"), In("File location"), In("Filetype"), In("File material"),
    B("Auto rotate"), B("Rotate X"), B("Rotate Y"), B("Rotate Z"),
};

// Labels are compared whole, so "Distance" does not match either "Infill Distance". Those two
// share label and range, and the "Layers" field between them keeps them apart.
const std::vector<Row> kPrintOptions = {
    Off("Shell Only - no infill"), VS("Shell count", 1, 10, 1, 1), VS("Rotation", 0, 360, 1, 45),
    VS("InFill Rotation pr. Layer", 0, 360, 1, 90), VS("Infill Distance", 0.1, 10, 0.1, 2),
    VS("Infill Material Multiplier", 0.1, 10, 0.1, 1),
    Text("Comma separated layer numbers, 0 is the lowest layer, -1 is the highest"),
    Text("(eg. 0,1,-1,-2 means the top and bottom two layers)"),
    In("Layers"), VS("Infill Distance", 0.1, 10, 0.1, 2),
    VS("Top", 0, 20, 1, 0), VS("Bottom", 0, 20, 1, 0), VS("Distance", 0.1, 10, 0.05, 0.7),
    Off("Enable"), B("Raft Settings"), Inactive(Off("Preview")),
    {"Shrinking Algorithm:", Kind::Choice}, VS("Optimization", 0.001, 1, 0.001, 0.05),
    VS("Hole compensation", -1, 1, 0.01, 0),
    VI("Fan Threshold", -1, 1000000000, X, X), B("Printer Settings"),
};

// The editors have no labels, so these rows show only that at least four of them follow the output
// field, not which is which.
const std::vector<Row> kGCode = {
    B("Convert to GCode"), B("Load Gcode"), B("Save Gcode"), {"", Kind::Output},
    {"", Kind::Editor}, {"", Kind::Editor}, {"", Kind::Editor}, {"", Kind::Editor},
};

// The Hue, Sat and Val triples are all alike, and the buttons between them pin them down. Without
// the triple of the polygons, its rows would match those of the wireframe, and "Display Wireframe"
// would then not be found behind them.
const std::vector<Row> kDisplay = {
    On("Display Polygons"), Hsv("Hue"), Hsv("Sat"), Hsv("Val"), VS("Opa", 0, 1, X, 0.5),
    Off("Display Wireframe"), Off("Shaded"), Hsv("Hue"), Hsv("Sat"), Hsv("Val"),
    Off("Display Normals"), Hsv("Hue"), Hsv("Sat"), Hsv("Val"), VS("Normals length", 1, 30, 0.1, 10),
    Off("Display Endpoints"), Hsv("Hue"), Hsv("Sat"), Hsv("Val"), VS("Endpoints size", 1, 20, 0.1, 8),
    Off("Display Bounding Box"), VS("Highlight", 0, 1, X, 0.5),
    On("Display GCode"), Hsv("Hue"), Hsv("Sat"), Hsv("Val"), On("Luminance shows speed"),
    Hsv("Hue"), Hsv("Sat"), Hsv("Val"), On("Show travel moves"),
    {"From", Kind::Slider, 0, 1}, {"To", Kind::Slider, 0, 1}, B("Crop Range"), B("Reset crop range"),
    Off("Display CuttingPlane"), Off("Display inFill"), Off("Display all layers"), VS("Cuttingplane", 0, 1, X, 0.5),
    Off("Vertex numbers"), Off("Line numbers"), Off("Polygon numbers"),
    On("Enable light 0"), Off("Enable light 1"), Off("Enable light 2"), On("Enable light 3"),
    Inactive(B("Edit light 0")), Inactive(B("Edit light 1")), Inactive(B("Edit light 2")), Inactive(B("Edit light 3")),
    Off("Debug"), Off("Display Debug inFill"), Off("Draw vertex numbers"), Off("Draw line numbers"),
    VS("Examine", 0, 1, 0.001, 0.098),
};

// A function and not a constant, since the jog and custom buttons are made in loops.
std::vector<Row> PrintRows()
{
    std::vector<Row> rows = {
        Off("Connect to printer"), Off("Power on"), Off("Print"), Inactive(Off("Pause")), B("Kick"),
        {"Port:", Kind::PortList}, {"Speed:", Kind::ValueInput},
        Off("Fan on"), VS("Voltage", 0, 12, X, 5), On("Errors"), On("Info"), On("Echo"),
        In("GCode"), {"Send", Kind::Return},
        {"", Kind::List}, {"", Kind::List}, {"", Kind::List}, On("Auto scroll"), On("Hide temperature polls"),
        VS("Keep only the last # lines:", 100, 100000, 1, 1000), On("LogFiles"),
        On("Clear logs when print starts"), B("Clear logs now"),
        B("Home"), B("Home"), B("Home"), B("Home all"),
    };
    const char* jogs[] = {"-100", "-10", "-1", "-0.1", "+0.1", "+1", "+10", "+100"};
    // Gives 3 x 8 = 24 buttons, the whole run from -100 to +100 for one axis before the next axis
    // starts.
    for (int axis = 0; axis < 3; ++axis)
        for (const char* j : jogs)
            rows.push_back(B(j));
    for (int axis = 0; axis < 3; ++axis)
        rows.push_back(VI("", 0, 500, X, X));
    // The unnamed vector lives until the loop ends, and each row is copied out of it.
    for (const Row& r : std::vector<Row>{
             Inactive(B("Find position in Gcode")), B("Motors off"), B("Emergency stop"), Off("Switch heat on"),
             VI("Target temp", 0, 300, X, 200), Off("Bed heat on"), VI("", 0, 150, X, 60),
             {"Current temp", Kind::Output}, VS("Temperature update interval", 0.1, 10, 0.1, 3), On("Enable"),
             Off("Run extruder"), Off("Reverse"), VS("Speed", 5, 9999, 1, 3000), VS("Length", 1, 850, 1, 150),
             B("Extrude"), B("Retract"),
             VS("Downstream speed multiplier", 0.01, 25, X, 1), VS("Downstream extrusion multiplier", 0.01, 25, X, 1)})
        rows.push_back(r);
    // Static, because the rows keep only pointers to these strings and are used after the function
    // has returned. Another call refills the vector, so rows from an earlier call must not be used
    // after it.
    static std::vector<std::string> custom;
    custom.clear();
    for (int i = 1; i <= 20; ++i)
        custom.push_back("Custom button " + std::to_string(i));
    // A loop of its own, run once custom is complete: a vector that grows moves its strings, and
    // pointers taken while it was still filling could be left dangling.
    for (const std::string& c : custom)
        rows.push_back(B(c.c_str()));
    for (const Row& r : std::vector<Row>{VS("Button to edit:", 1, 20, 1, 1), In("Button label:"),
                                         {"Button gcode", Kind::Editor}, B("Save"), B("Test")})
        rows.push_back(r);
    return rows;
}

const std::vector<Row> kLua = {{"LUA script:", Kind::Editor}, B("Run")};

// The two sets of X, Y and Z are again told apart by order and range, 0 to 5000 against 0 to 100.
// In the second set Z alone may go below zero, down to -50.
const std::vector<Row> kPrinterDialog = {
    VI("X", 0, 5000, 1, 200), VI("Y", 0, 5000, X, 200), VI("Z", 0, 5000, X, 140),
    VI("X", 0, 100, 1, 10), VI("Y", 0, 100, 1, 10), VI("Z", -50, 100, 0.01, 0),
    Off("Use incremental ecode (for seperate extruder controller)"), Off("Use 3D Gcode (for non-stepper extruders)"),
    VS("Extruded material width", 0, 10, X, 0.7), VS("Extrusion multiplier", 0, 2, X, 1),
    VS("Layer Thickness", 0.1, 3, X, 0.4),
    VS("Min PrintSpeed XY (mm/minute)", 0, 8000, 100, 1000), VS("Max PrintSpeed XY (mm/minute)", 0, 8000, 100, 4000),
    VS("Min PrintSpeed Z (mm/minute)", 1, 2500, 10, 50), VS("Max PrintSpeed Z (mm/minute)", 0, 2500, 10, 150),
    Off("Enable Antiooze Retraction"), VS("Distance to retract filament (mm)", 0, 60, 0.5, 4.5),
    VS("Speed to retract filament", 0, 16000, 100, 1000), Off("Enable Acceleration"),
    VS("Distance used to read full speed(mm)", 0, 10, X, 0.1),
    VS("Buffer size on printer, in number of gcodes", 1, 100, 1, 4),
    {"Port:", Kind::PortList}, {"Speed:", Kind::ValueInput}, Off("Validate connection"), B("Ok"),
};

// The base layers' sliders come first, then the interface layers' under mostly the same labels.
// The start values differ in places: the material ratio is 1.75 for the base and 1 for the
// interface. Labels are matched letter for letter, so a text changed in the window has to change
// here too.
const std::vector<Row> kRaftDialog = {
    VS("Larger then objects (mm)", 1, 50, X, 1.33), VS("Number of Base layers", 0, 5, 1, 1),
    VS("Material pr. distance ratio", 0.1, 3, 0.1, 1.75), VS("Rotation", 0, 360, 1, 90),
    VS("Distance between lines", 0.1, 10, 0.1, 2), VS("Thinkness ratio", 0.1, 3, 0.1, 1),
    VS("Temperature ratio", 0.1, 3, X, 1.1), VS("Number of interface layers", 0, 5, 1, 2),
    VS("Material pr. distance ratio", 0.1, 3, 0.1, 1), VS("Rotation pr. layer", 0, 360, 1, 90),
    VS("Distance between lines", 0.1, 10, 0.1, 2), VS("Thinkness ratio", 0.1, 3, 0.1, 1),
    VS("Temperature ratio", 0.1, 3, X, 1.1), B("Ok"),
};

std::vector<std::string> TabLabels(Fl_Tabs* tabs)
{
    std::vector<std::string> labels;
    for (int i = 0; i < tabs->children(); ++i)
        labels.push_back(tabs->child(i)->label() ? tabs->child(i)->label() : "");
    return labels;
}

}  // namespace

// Each call collects its widgets afresh, so a failure in one tab does not shift the search in
// another.
TEST_F(WindowTest, EveryControlOfEveryTabAndDialogInTableOrder)
{
    ExpectRows(w().simpleTab, kSimple);
    ExpectRows(w().inputTab, kInputFile);
    ExpectRows(w().printOptionsTab, kPrintOptions);
    ExpectRows(w().gcodeTab, kGCode);
    ExpectRows(w().displayTab, kDisplay);
    ExpectRows(w().printTab, PrintRows());
    ExpectRows(w().luaTab, kLua);
    ExpectRows(w().printerDialog, kPrinterDialog);
    ExpectRows(w().raftDialog, kRaftDialog);
}

TEST_F(WindowTest, TabsDialogsAndTheirStartState)
{
    EXPECT_EQ(TabLabels(w().tabs), (std::vector<std::string>{"Simple", "Input file", "Print options", "GCode",
                                                             "Display options", "Print", "lua"}));
    EXPECT_EQ(w().tabs->value(), w().printOptionsTab);
    // A tab set shows one page at a time, so with "Print options" in front the six other pages
    // must be hidden.
    for (Fl_Group* hidden : {w().simpleTab, w().inputTab, w().gcodeTab, w().displayTab, w().printTab, w().luaTab})
        EXPECT_FALSE(hidden->visible()) << hidden->label();
    EXPECT_EQ(TabLabels(w().gcodeEditorTabs), (std::vector<std::string>{"Start", "Next layer", "End code", "Result", "Layer times"}));
    // Compares the page in front with the editor's direct parent, so putting another group between
    // the two would fail here even with the right page showing.
    EXPECT_EQ(w().gcodeEditorTabs->value(), w().resultEditor->parent());
    EXPECT_EQ(TabLabels(w().printInnerTabs),
              (std::vector<std::string>{"Communication Logs", "Interactive control", "Custom buttons"}));
    EXPECT_EQ(w().printInnerTabs->value(), w().interactiveTab);
    EXPECT_EQ(TabLabels(w().logTabs), (std::vector<std::string>{"Communication Log", "Errors / warnings", "Echo"}));
    EXPECT_EQ(w().logTabs->value(), w().communicationLog->parent());

    // The window holds every child: the view 700 x 805 beside the layer column
    // and the tab set, the progress bar above the view, the status line below.
    EXPECT_EQ(std::string(w().window->label()).rfind("Corvane by Vellmark ", 0), 0u);
    EXPECT_EQ(w().view->x(), 10);
    EXPECT_EQ(w().view->y(), 25);
    EXPECT_EQ(w().view->w(), 700);
    EXPECT_EQ(w().view->h(), 805);
    // The view ends at 10 + 700 = 710, so the layer slider may start there at the earliest, and
    // the tabs only after the slider. View and tabs share a bottom edge: 25 + 805 and 5 + 825 are
    // both 830.
    EXPECT_GE(w().layerSlider->x(), w().view->x() + w().view->w());
    EXPECT_GE(w().tabs->x(), w().layerSlider->x() + w().layerSlider->w());
    EXPECT_EQ(w().tabs->y(), 5);
    EXPECT_EQ(w().tabs->h(), 825);
    EXPECT_EQ(w().tabs->x() + w().tabs->w() + 10, w().window->w());
    EXPECT_STREQ(w().progress->label(), "Progress:");
    EXPECT_GE(w().statusLine->y(), w().view->y() + w().view->h());
    EXPECT_LE(w().statusLine->y() + w().statusLine->h(), w().window->h());
    EXPECT_EQ(w().printerDialog->w(), 545);
    EXPECT_EQ(w().printerDialog->h(), 925);
    EXPECT_EQ(w().raftDialog->w(), 553);
    EXPECT_EQ(w().raftDialog->h(), 727);
    EXPECT_STREQ(w().printerDialog->label(), "Printer settings");
    EXPECT_STREQ(w().raftDialog->label(), "Raft Settings");
    // modal() tells what the dialog will be once it opens; it holds before the dialog was ever
    // shown, which the check on shown() relies on.
    EXPECT_TRUE(w().printerDialog->modal());
    EXPECT_TRUE(w().raftDialog->modal());
    EXPECT_FALSE(w().printerDialog->shown());

    // The choice's entries, and the tree's root.
    ASSERT_EQ(w().shrinkAlgorithm->size(), 4);  // three entries and the menu's end
    EXPECT_STREQ(w().shrinkAlgorithm->text(0), "Fast, can have errors");
    EXPECT_STREQ(w().shrinkAlgorithm->text(1), "Much slower, perfect, small details");
    EXPECT_STREQ(w().shrinkAlgorithm->text(2), "Merrow's Algorithm");
    EXPECT_STREQ(w().tree->root()->label(), "RFO file");

    // Tooltips the tables give.
    EXPECT_STREQ(w().antioozeDistance->tooltip(),
                 "Not the actual distance the filament is moved but the equivalent extrudate");
    EXPECT_STREQ(w().receivingBufferSize->tooltip(), "Recommended value for FiveD is 4");
    EXPECT_STREQ(w().raftSize->tooltip(), "How much larget then the print should the Raft be.");
    EXPECT_STREQ(w().raftBaseDistance->tooltip(), "Distance between the base layer's lines");
    EXPECT_STREQ(w().raftInterfaceDistance->tooltip(), "Distance between the base layer's lines");
    // The casts give both entries of the braced list one type, which the loop needs to deduce it.
    for (Fl_Widget* t : {static_cast<Fl_Widget*>(w().raftBaseThickness), static_cast<Fl_Widget*>(w().raftInterfaceThickness)})
        EXPECT_STREQ(t->tooltip(), "How much thicker or thinner then a normal layer should the raft base be.");
    for (Fl_Widget* t : {static_cast<Fl_Widget*>(w().raftBaseTemperature), static_cast<Fl_Widget*>(w().raftInterfaceTemperature)})
        EXPECT_STREQ(t->tooltip(), "To make the flow better, you may want to print the base layers hotter then the "
                                   "rest of the print.");
    // This tooltip belongs to the group. FLTK looks up through the parents when a widget has none
    // of its own, so it also serves such children of the group.
    EXPECT_STREQ(w().raftInterfaceGroup->tooltip(),
                 "This is the layer(s) connecting to the print itself. Unlike the Base layer, they should be "
                 "\"nice\" and with a normal extrusion ratio.");
}

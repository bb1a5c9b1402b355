/*
 * Builds the page of display controls in two columns: the model's drawing options on the left; the
 * program's drawing, layer preview, lights and debugging aids on the right. The helpers turn a
 * column's next rows into labelled sliders, and BuildDisplayTab keeps the controls in MainWindow
 * members so their values can be read later. Rows are handed out from the top down, so the order
 * of creation is the order on screen. Only the crop and light buttons get handlers here, and these
 * look up the window's view or methods when pressed.
 */
#include "ui/window/WindowController.h"
#include "ui/window/MainWindow.h"
#include "ui/window/WidgetKit.h"
#include "ui/window/GCodeLegend.h"

namespace {

constexpr int kRow = 22;
constexpr int kSlider = 16;

// A value slider with its label on the left.
Fl_Value_Slider* LeftSlider(Column& c, const char* label, double value, double min = 0, double max = 1,
                            double step = 0)
{
    // The 36 pixel indent leaves space for the label, which FL_ALIGN_LEFT draws outside the
    // slider. It suits three-letter labels; a longer one needs the slider moved further in.
    Fl_Value_Slider* s = MakeValueSlider(c.Row(kSlider, 0, 36), label, min, max, step, value);
    s->align(FL_ALIGN_LEFT);
    return s;
}

MainWindow::ColourSliders Colour(Column& c)
{
    // A braced list is evaluated from left to right, so the rows are sure to come out as Hue, Sat,
    // Val. Ordinary function arguments would not promise that order.
    return {LeftSlider(c, "Hue", 0.5), LeftSlider(c, "Sat", 0.5), LeftSlider(c, "Val", 0.5)};
}

}  // namespace

void MainWindow::BuildDisplayTab()
{
    displayTab = MakeTabPage("Display options");
    // The left column ends at 720 + 270 = 990, 10 pixels before the right one, which ends at 1275.
    Column left(720, 35, 270);
    Column right(1000, 35, 275);

    GroupBox stl = BeginGroup(left, "STL rendering");
    displayPolygons = MakeLightButton(stl.inner.Row(kRow), "Display Polygons", true);
    polygonColour = Colour(stl.inner);
    polygonOpacity = LeftSlider(stl.inner, "Opa", 0.5);
    displayWireframe = MakeLightButton(stl.inner.Row(kRow), "Display Wireframe", false);
    // Indented by 20 pixels to show that it belongs to the wireframe button above.
    displayWireframeShaded = MakeLightButton(stl.inner.Row(kRow, 0, 20), "Shaded", false);
    wireframeColour = Colour(stl.inner);
    displayNormals = MakeLightButton(stl.inner.Row(kRow), "Display Normals", false);
    normalsColour = Colour(stl.inner);
    normalsLength = MakeValueSlider(stl.inner.Row(kSlider, kLabelAbove), "Normals length", 1, 30, 0.1, 10);
    displayEndpoints = MakeLightButton(stl.inner.Row(kRow), "Display Endpoints", false);
    endpointsColour = Colour(stl.inner);
    endPointSize = MakeValueSlider(stl.inner.Row(kSlider, kLabelAbove), "Endpoints size", 1, 20, 0.1, 8);
    displayBBox = MakeLightButton(stl.inner.Row(kRow), "Display Bounding Box", false);
    highlight = LeftSlider(stl.inner, "Highlight", 0.5);
    // This label is too long for the usual indent: the left edge moves from 36 to 66 pixels, and
    // the narrower width keeps the right edge in line with the other sliders.
    highlight->resize(highlight->x() + 30, highlight->y(), highlight->w() - 30, highlight->h());
    EndGroup(left, stl);

    GroupBox gcode = BeginGroup(right, "GCode rendering");
    displayGCode = MakeLightButton(gcode.inner.Row(kRow), "Display GCode", true);
    extrudeColour = Colour(gcode.inner);
    luminanceShowsSpeed = MakeLightButton(gcode.inner.Row(kRow), "Luminance shows speed", true);
    moveColour = Colour(gcode.inner);
    showTravelMoves = MakeLightButton(gcode.inner.Row(kRow), "Show travel moves", true);
    const Rect legendRect = gcode.inner.Row(16);
    // The legend keeps a reference to these settings, so the object must stay alive as long as the
    // widget does.
    gcodeLegend = new GCodeLegend(legendRect.x, legendRect.y, legendRect.w, legendRect.h, settings());
    // The two sliders start at opposite ends of the same 0 to 1 range, so at first nothing is cut
    // off.
    gcodeDrawStart = MakeSlider(gcode.inner.Row(kSlider, 0, 36), "From", 0, 1, 0, 0);
    gcodeDrawStart->align(FL_ALIGN_LEFT);
    gcodeDrawEnd = MakeSlider(gcode.inner.Row(kSlider, 0, 36), "To", 0, 1, 0, 1);
    gcodeDrawEnd->align(FL_ALIGN_LEFT);
    cropRange = MakeButton(gcode.inner.Cell(0, 2, kRow), "Crop Range");
    resetCropRange = MakeButton(gcode.inner.Cell(1, 2, kRow), "Reset crop range");
    EndGroup(right, gcode);
    On(cropRange, [](MainWindow& w, Fl_Widget&) { w.CropRange(); });
    On(resetCropRange, [](MainWindow& w, Fl_Widget&) { w.ResetCropRange(); });

    GroupBox layers = BeginGroup(right, "Layer preview");
    displayCuttingPlane = MakeLightButton(layers.inner.Row(kRow), "Display CuttingPlane", false);
    displayInfill = MakeLightButton(layers.inner.Cell(0, 2, kRow), "Display inFill", false);
    displayAllLayers = MakeLightButton(layers.inner.Cell(1, 2, kRow), "Display all layers", false);
    // Steps of a thousandth: the value box shows the whole number.
    cuttingPlaneValue = MakeValueSlider(layers.inner.Row(kSlider, kLabelAbove), "Cuttingplane", 0, 1, 0.001, 0.5);
    const char* numberLabels[3] = {"Vertex numbers", "Line numbers", "Polygon numbers"};
    // i % 2 picks the half of the row: 0 goes left, 1 right, and 2 left again in a second row.
    for (int i = 0; i < 3; ++i)
        cuttingPlaneNumbers[i] = MakeLightButton(layers.inner.Cell(i % 2, 2, kRow), numberLabels[i], false);
    // Two to a row in half the tab: a size smaller, so the texts show whole.
    for (Fl_Widget* b : {static_cast<Fl_Widget*>(displayInfill), static_cast<Fl_Widget*>(displayAllLayers),
                         static_cast<Fl_Widget*>(cuttingPlaneNumbers[0]), static_cast<Fl_Widget*>(cuttingPlaneNumbers[1]),
                         static_cast<Fl_Widget*>(cuttingPlaneNumbers[2])})
        b->labelsize(12);
    EndGroup(right, layers);

    GroupBox lightsBox = BeginGroup(right, "Lights");
    static const char* const enableLabels[4] = {"Enable light 0", "Enable light 1", "Enable light 2",
                                                "Enable light 3"};
    static const char* const editLabels[4] = {"Edit light 0", "Edit light 1", "Edit light 2", "Edit light 3"};
    // Lights 0 and 3 start on, the same pair that ViewHost::LightButtonOn reports by default.
    // Change both together, or a view without a host is lit differently.
    for (int i = 0; i < 4; ++i)
        enableLight[i] = MakeLightButton(lightsBox.inner.Cell(i % 2, 2, kRow), enableLabels[i], i == 0 || i == 3);
    for (int i = 0; i < 4; ++i) {
        editLight[i] = MakeButton(lightsBox.inner.Cell(i % 2, 2, kRow), editLabels[i]);
        editLight[i]->deactivate();
    }
    EndGroup(right, lightsBox);
    // Each handler has its light number written in, so the lambdas capture nothing. The view is
    // reached only on a press, so it need not exist while this page is built.
    On(enableLight[0], [](MainWindow& w, Fl_Widget& b) { w.view->EnableLight(0, static_cast<Fl_Button&>(b).value()); });
    On(enableLight[1], [](MainWindow& w, Fl_Widget& b) { w.view->EnableLight(1, static_cast<Fl_Button&>(b).value()); });
    On(enableLight[2], [](MainWindow& w, Fl_Widget& b) { w.view->EnableLight(2, static_cast<Fl_Button&>(b).value()); });
    On(enableLight[3], [](MainWindow& w, Fl_Widget& b) { w.view->EnableLight(3, static_cast<Fl_Button&>(b).value()); });

    displayDebug = MakeLightButton(right.Row(kRow), "Debug", false);
    displayDebugInfill = MakeLightButton(right.Row(kRow), "Display Debug inFill", false);
    drawVertexNumbers = MakeLightButton(right.Row(kRow), "Draw vertex numbers", false);
    drawLineNumbers = MakeLightButton(right.Row(kRow), "Draw line numbers", false);
    examine = new Fl_Value_Slider(0, 0, 10, 10, "Examine");
    // The slider was created with a placeholder size; its real place comes from the column, with
    // room above for the top-left label.
    const Rect examineRect = right.Row(kSlider, kLabelAbove);
    examine->resize(examineRect.x, examineRect.y, examineRect.w, examineRect.h);
    examine->type(FL_HORIZONTAL);
    examine->align(FL_ALIGN_TOP_LEFT);
    examine->bounds(0, 1);
    examine->step(0.001);
    examine->value(0.098);
    // Shown only while "Debug" is pressed.
    displayDebugInfill->hide();
    // hide() leaves positions alone, so both hidden controls keep their rows and nothing moves
    // when they appear.
    examine->hide();

    // Closes the page; widgets created later would otherwise become its children.
    displayTab->end();
    displayTab->hide();
}

// The view, the layer column, the status line, scripts, the progress area and
// the port fields of the window, with real widgets.
#include "WindowFixture.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Text_Buffer.H>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include "StlWriter.h"
#include "WindowPictures.h"
#include "ui/draw/ModelDrawing.h"
#include "ui/draw/SceneDrawing.h"
#include "ui/window/PrinterPanel.h"
#include "ui/window/TemperatureGraph.h"

namespace {

class ViewWindowTest : public WindowTest {
protected:
    std::string Box(const std::string& name, const Vector3f& size)
    {
        const std::string path = Path(name);
        WriteTestFile(path, BinaryStl(BoxFacets(Vector3f(0, 0, 0), size)));
        return path;
    }
    // The direction from the centre towards the camera, in model coordinates.
    Vector3f TowardsCamera() const
    {
        const Matrix4f& m = window->view->view.ViewTransform;
        Vector3f v(m.at(2, 0), m.at(2, 1), m.at(2, 2));
        v.normalize();
        return v;
    }
};

}  // namespace

TEST_F(ViewWindowTest, TheViewOpensAtAnAngleAndItsButtonsTurnAndFitIt)
{
    // Not straight down: the bed's height shows.
    EXPECT_LT(TowardsCamera().z, 0.9f);
    EXPECT_GT(TowardsCamera().z, 0.2f);
    w().viewTop->do_callback();
    EXPECT_NEAR(TowardsCamera().z, 1, 1e-5f);
    w().viewFront->do_callback();
    EXPECT_NEAR(TowardsCamera().y, -1, 1e-5f);
    w().viewIso->do_callback();
    EXPECT_LT(TowardsCamera().z, 0.9f);

    // "Reset view" puts the model in the middle, whole, wherever the user had panned.
    w().ReadStl(Box("box.stl", Vector3f(40, 20, 10)));
    w().app->process.Center = Vector3f(500, -300, 0);
    w().app->process.Zoom = 5;
    w().viewTop->do_callback();
    w().resetView->do_callback();
    const ProcessController& p = w().app->process;
    EXPECT_NEAR(p.Center.x, 20, 1e-3f);
    EXPECT_NEAR(p.Center.y, 10, 1e-3f);
    EXPECT_NEAR(p.Center.z, 5, 1e-3f);
    EXPECT_FLOAT_EQ(p.Zoom, ViewState::FitZoom(Vector3f(40, 20, 10), float(w().view->w()) / float(w().view->h())));
    EXPECT_LT(TowardsCamera().z, 0.9f) << "and from the angle it opened at";
}

TEST_F(ViewWindowTest, TheLayerSliderShowsOneLayerAndANewModelClearsTheOldProgram)
{
    w().ReadStl(Box("box.stl", Vector3f(20, 20, 4)));
    w().ConvertToGCode();
    const std::vector<float>& layers = w().layerHeights;
    ASSERT_GE(layers.size(), 5u) << "a 4 mm box at 0.4 mm layers";
    EXPECT_EQ(w().layerSlider->value(), double(layers.size())) << "at the top: every layer";
    EXPECT_LT(s().GCodeLayerZ, 0);
    EXPECT_STREQ(w().layerLabel->label(), ("All\n" + std::to_string(layers.size()) + " layers").c_str());

    w().layerSlider->value(2);
    w().layerSlider->do_callback();
    EXPECT_FLOAT_EQ(s().GCodeLayerZ, layers[2]);
    // Numbered from 0 as a resumed print counts layers, with the layer's estimated time.
    const double seconds = LayerSecondsAt(w().layerSeconds, layers[2]);
    ASSERT_GT(seconds, 0) << "the estimate has a time for the layer shown";
    char expected[96];
    std::snprintf(expected, sizeof expected, "Layer 2\n%.2f mm\n%s", double(layers[2]), DurationText(seconds).c_str());
    EXPECT_STREQ(w().layerLabel->label(), expected);

    // Another model in a new project: the old program's drawing goes with the old model.
    w().ReadStl(Box("other.stl", Vector3f(10, 10, 10)), true);
    EXPECT_TRUE(w().app->process.gcode.commands.empty());
    EXPECT_TRUE(w().layerHeights.empty());
    EXPECT_LT(s().GCodeLayerZ, 0);
    EXPECT_FALSE(w().layerSlider->active());
}

TEST_F(ViewWindowTest, TravelMovesCanBeHiddenAndTheLegendFollows)
{
    EXPECT_TRUE(s().ShowTravelMoves);
    w().showTravelMoves->value(0);
    w().showTravelMoves->do_callback();
    EXPECT_FALSE(s().ShowTravelMoves);
    EXPECT_NE(w().gcodeLegend->damage(), 0) << "the legend greys the hidden kinds";
}

TEST_F(ViewWindowTest, TheStatusLineKeepsLongMessagesWholeAndWarnsOfAModelOffTheBed)
{
    w().ShowStatus("Done");
    EXPECT_STREQ(w().statusLine->label(), "Done");
    EXPECT_EQ(w().statusLine->tooltip(), nullptr);
    const std::string longText(400, 'x');
    w().ShowStatus(longText);
    ASSERT_NE(w().statusLine->tooltip(), nullptr);
    EXPECT_EQ(w().statusLine->tooltip(), longText) << "cut on the line, whole in the tooltip";
    EXPECT_GE(w().statusLine->w(), w().window->w() - 20);
    // A print that failed says why in an alert, and the reason stays on the line.
    w().printerPanel->ShowPrintError("The printer stopped answering at line 12");
    EXPECT_EQ(w().statusText, "The printer stopped answering at line 12");
    ASSERT_FALSE(alerts.messages.empty());
    EXPECT_EQ(alerts.messages.back(), "The printer stopped answering at line 12");

    // A model wider than the bed: said at once, its outside drawn in orange.
    w().ReadStl(Box("wide.stl", Vector3f(300, 20, 10)));
    EXPECT_EQ(w().statusText.rfind("The model reaches outside the build volume 200 x 200 x 140 mm", 0), 0u)
        << w().statusText;
    SceneDrawer drawer;
    const Scene& scene = drawer.Build(w().app->process, nullptr);
    size_t orange = 0;
    for (const Scene::Item& item : scene.items)
        for (const DrawBatch& b : item.list->batches)
            if (b.color.r == kOutsideVolumeColour.r && b.color.g == kOutsideVolumeColour.g &&
                b.primitive == DrawBatch::Triangles)
                orange += b.VertexCount();
    EXPECT_GT(orange, 0u);

    // A model that fits says nothing and shows no orange.
    w().ReadStl(Box("small.stl", Vector3f(20, 20, 10)), true);
    EXPECT_EQ(w().statusText, "");
    SceneDrawer fits;
    for (const Scene::Item& item : fits.Build(w().app->process, nullptr).items)
        for (const DrawBatch& b : item.list->batches)
            EXPECT_FALSE(b.color.r == kOutsideVolumeColour.r && b.color.g == kOutsideVolumeColour.g);

    w().Show();
    w().ReadStl(Box("wide2.stl", Vector3f(300, 20, 10)), true);
    Turn();
    EXPECT_TRUE(SaveWindowPicture(*w().window, "model-off-the-bed"));
}

namespace {

struct Ticks {
    int count = 0;
    Fl_Widget* stop = nullptr;  // its callback runs once, after a few ticks
};

void CountTick(void* data)
{
    Ticks* ticks = static_cast<Ticks*>(data);
    ++ticks->count;
    if (ticks->stop != nullptr && ticks->count == 5)
        ticks->stop->do_callback();
    Fl::repeat_timeout(0.01, &CountTick, data);
}

}  // namespace

TEST_F(ViewWindowTest, AScriptLetsTheWindowRunAndStopsOnStop)
{
    // About half a second of Lua: timers keep firing while it runs.
    w().luaEditor->buffer()->text("local x = 0\nfor i = 1, 20000000 do x = x + i end\n");
    Ticks ticks;
    Fl::add_timeout(0.01, &CountTick, &ticks);
    w().luaRun->do_callback();
    Fl::remove_timeout(&CountTick, &ticks);
    EXPECT_GT(ticks.count, 3) << "the window's timers ran during the script";
    EXPECT_EQ(w().statusText, "Script done");
    EXPECT_STREQ(w().luaRun->label(), "Run");

    // A script that would run for minutes ends when "Stop" is pressed.
    w().luaEditor->buffer()->text("local x = 0\nfor i = 1, 2000000000 do x = x + i end\n");
    Ticks stopping;
    stopping.stop = w().luaRun;
    Fl::add_timeout(0.01, &CountTick, &stopping);
    const auto start = std::chrono::steady_clock::now();
    w().luaRun->do_callback();
    Fl::remove_timeout(&CountTick, &stopping);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(w().statusText, "Script stopped");
    EXPECT_STREQ(w().luaRun->label(), "Run");

    // Closing the window stops it too, and the window goes.
    w().Show();
    Ticks closing;
    closing.stop = w().window;  // the window manager's close
    Fl::add_timeout(0.01, &CountTick, &closing);
    const auto closed = std::chrono::steady_clock::now();
    w().luaRun->do_callback();
    Fl::remove_timeout(&CountTick, &closing);
    EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::seconds(20));
    EXPECT_EQ(w().statusText, "Script stopped");
    EXPECT_FALSE(w().window->shown());
}

TEST_F(ViewWindowTest, TheProgressAreaShowsLinesTimesAndTheTemperatures)
{
    double now = 1000;
    w().printerPanel->clock = [&now] { return now; };
    EXPECT_STREQ(w().printProgressText->label(), "No print");
    // How a print reports itself: line 0 of all at the start, then how far.
    w().printerPanel->SetProgress(0, 400);
    now += 30;
    w().printerPanel->SetProgress(100, 400);
    EXPECT_STREQ(w().printProgressText->label(), "Line 100 of 400 (25 %), elapsed 0:00:30, left 0:01:30");
    now += 10;
    w().printerPanel->ShowPrintProgress();
    EXPECT_STREQ(w().printProgressText->label(), "Line 100 of 400 (25 %), elapsed 0:00:40, left 0:01:20")
        << "the clock runs on between reports";
    w().printerPanel->SetPrintButton("Print", false, true);  // finished
    EXPECT_STREQ(w().printProgressText->label(), "Line 400 of 400 (100 %), elapsed 0:00:40, left 0:00:00");

    // Reports from the firmware, with targets from the controls and from Teacup's own.
    w().targetTemp->value(210);
    w().heater->value(1);
    w().heater->do_callback();
    for (int i = 0; i < 60; ++i) {
        now += 5;
        w().printerPanel->AddCommunicationLog("12:00:00 Send >>Received:ok T:" + std::to_string(20 + 3 * i) +
                                                  " @:0 B:" + std::to_string(20 + i / 2) + " with parameter x\n",
                                              false);
    }
    now += 5;
    w().printerPanel->AddCommunicationLog("12:00:00 Send >>Received:T:199.5/210.0 B:50.0/60.0\n", false);
    const auto& samples = w().printerPanel->temperatures.Samples();
    ASSERT_EQ(samples.size(), 61u);
    EXPECT_FLOAT_EQ(samples.front().extruderTarget, 210);
    EXPECT_FLOAT_EQ(samples.back().bed, 50);
    EXPECT_FLOAT_EQ(samples.back().bedTarget, 60);

    // The graph draws both lines where their values say.
    w().Show();
    w().tabs->value(w().printTab);
    w().printerPanel->ShowPrintProgress();
    Turn();
    Fl::flush();
    TemperatureGraph& graph = *w().temperatureGraph;
    const int gy = graph.y(), gw = graph.w(), gh = graph.h();
    const std::vector<uint8_t> pixels = DrawOffScreen(graph);
    ASSERT_EQ(pixels.size(), size_t(gw) * gh * 3);
    auto countNear = [&](uchar r, uchar g, uchar b, int row) {
        int n = 0;
        for (int y = std::max(0, row - 3); y < std::min(gh, row + 4); ++y)
            for (int x = 0; x < gw; ++x) {
                const uchar* p = &pixels[(size_t(y) * gw + x) * 3];
                n += std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40;
            }
        return n;
    };
    EXPECT_GT(countNear(255, 0, 0, graph.YOf(199.5f) - gy), 0) << "the extruder line at its last value";
    EXPECT_GT(countNear(0, 0, 255, graph.YOf(50) - gy), 0) << "the bed line at its last value";
    EXPECT_TRUE(SaveWindowPicture(*w().window, "progress-area"));
}

TEST_F(ViewWindowTest, ThePrintTabListsThePortsAndTakesATypedPath)
{
    // Serial devices as the probe finds them: links to a character device.
    ASSERT_EQ(std::system(("mkdir -p '" + Path("serial/by-id") + "'").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", Path("ttyUSB0").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", Path("ttyACM1").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", Path("ttyUSB12").c_str()), 0);  // a busy hub numbers past 9
    ASSERT_EQ(symlink("/dev/null", Path("ttyUSB2").c_str()), 0);
    WriteTestFile(Path("ttyUSB3"), "");                              // a plain file is no port
    ASSERT_EQ(symlink("/dev/null", Path("serial/by-id/usb-Prusa_Research-if00").c_str()), 0);
    w().app->Printer().DevRoot = dir;
    w().probeTicks = 0;
    w().Tick();  // nothing is connected: the tick probes
    w().printerPanel->Drain();
    std::vector<std::string> listed;
    const Fl_Menu_Item* items = w().printPort->menubutton()->menu();
    for (int i = 0; items != nullptr && i < w().printPort->menubutton()->size() - 1; ++i)
        if (items[i].label())
            listed.push_back(items[i].label());
    EXPECT_EQ(listed, (std::vector<std::string>{Path("ttyUSB0"), Path("ttyUSB2"), Path("ttyUSB12"), Path("ttyACM1"),
                                                Path("serial/by-id/usb-Prusa_Research-if00")}));

    // A path typed in the Print tab is the port, shown in every port field.
    w().printPort->value("/dev/pts/7");
    w().printPort->do_callback();
    EXPECT_EQ(s().m_sPortName, "/dev/pts/7");
    EXPECT_STREQ(w().simplePort->value(), "/dev/pts/7");
    EXPECT_STREQ(w().dialogPort->value(), "/dev/pts/7");
    w().printSpeed->value(250000);
    w().printSpeed->do_callback();
    EXPECT_EQ(s().m_iSerialSpeed, 250000);
    EXPECT_EQ(w().simpleSpeed->value(), 250000);
    // Beside "Connect", in the same group.
    EXPECT_EQ(w().printPort->parent(), w().connect->parent());
}

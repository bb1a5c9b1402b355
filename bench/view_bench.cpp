// The 3D view's frame times under a real (virtual) display: a big program
// against bare glDrawArrays of the same vertices, the arrays' build against
// parsing the program, rotating the armadillo's program, the first frame of
// the largest shared model, and the all-layers preview against the
// conversion's slicing of the same layers. Each goal's figure is printed
// beside its baseline from the same run; where the view's own drawing is
// measured, so is the plain drawing (every array from client memory, every
// face sent), taken in turns with it so a change of the machine's load falls
// on both. Run under xvfb-run; name parts ("first", "big", "armadillo") to run
// only those.
#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "BenchTiming.h"
#include "app/AppController.h"
#include "common/ParallelFor.h"
#include "process/LayerSlicing.h"
#include "process/StageSettings.h"
#include "slicer/TriangleHeightIndex.h"
#include "ui/draw/GCodeDrawing.h"
#include "ui/draw/gl/RenderDrawList.h"
#include "ui/view/ModelViewController.h"

namespace {

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// An application of the view's own, made before the view that draws it.
struct OwnApplication {
    AppController application;
};

// Frames end with glFinish, so a frame's time is the drawing's, not the queue's.
// `plain` draws the same scene with every array sent from client memory and
// every face left to OpenGL's culling.
class TimedView : private OwnApplication, public ModelViewController {
public:
    TimedView() : ModelViewController(application) {}
    bool plain = false;
    void draw() override
    {
        ModelViewController::draw();
        glFinish();
    }

protected:
    void RenderFrame(const Scene& scene) override
    {
        if (plain)
            RenderScene(scene);
        else
            ModelViewController::RenderFrame(scene);
    }
};

// A figure of several runs: the median and the range.
struct Spread {
    std::vector<double> values;
    double Median() const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    double Min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
    double Max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

// Median frame seconds of the view's drawing and of the plain one, measured
// in alternating rounds.
void FrameSecondsBoth(TimedView& view, int rounds, int frames, Spread& own, Spread& plain)
{
    for (int r = 0; r < rounds; ++r)
        for (bool p : {false, true}) {
            view.plain = p;
            (p ? plain : own).values.push_back(MedianSeconds([&] {
                view.redraw();
                Fl::flush();
            }, frames));
        }
    view.plain = false;
}

// The baseline: the program's line vertices and colours in one glDrawArrays.
class BareView : public Fl_Gl_Window {
public:
    BareView(const DrawBatch& lines, const Vector3f& eye)
        : Fl_Gl_Window(10, 25, ViewState::kStartWidth, ViewState::kStartHeight), m_lines(lines), m_eye(eye)
    {
        mode(FL_RGB | FL_DOUBLE | FL_DEPTH);
    }
    void draw() override
    {
        glViewport(0, 0, w(), h());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, double(w()) / h(), 1.0, 1000000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(-m_eye.x, -m_eye.y, -m_eye.z);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLineWidth(3);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, m_lines.positions.data());
        glColorPointer(4, GL_FLOAT, 0, m_lines.colors.data());
        glDrawArrays(GL_LINES, 0, GLsizei(m_lines.VertexCount()));
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glFinish();
    }

private:
    const DrawBatch& m_lines;
    Vector3f m_eye;
};

double FrameSeconds(Fl_Window& w, int frames)
{
    return MedianSeconds([&] {
        w.redraw();
        Fl::flush();
    }, frames);
}

void ShowAndWait(Fl_Window& w)
{
    w.show();
    while (!w.shown() || w.damage())
        Fl::wait(0.01);
    Fl::flush();
}

// A program of `moves` extruding moves over the bed, written as GCode text.
std::string WriteBigProgram(size_t moves)
{
    const std::string path = "/tmp/corvane-view-bench.gcode";
    std::ofstream out(path);
    float e = 0;
    char line[96];
    for (size_t i = 0; i < moves; ++i) {
        const float x = 10 + float(i % 1000) * 0.18f, y = 10 + float((i / 1000) % 1000) * 0.18f;
        e += 0.01f;
        std::snprintf(line, sizeof line, "G1 X%.3f Y%.3f Z%.2f F1500 E%.3f\n", x, y, 0.2f + float(i / 100000) * 0.4f, e);
        out << line;
    }
    return path;
}

void BigProgram()
{
    const size_t moves = 1000000;
    const std::string path = WriteBigProgram(moves);
    GCode program;
    const double parse = MedianSeconds([&] { program.Read(path); }, 3);
    DrawSettings settings;
    GCodeDrawing drawing;
    const double build = MedianSeconds([&] { drawing = BuildGCodeDrawing(program, settings); }, 3);
    std::remove(path.c_str());

    // The view, the bare drawing and the plain one in turns, each window
    // shown all along, so a change of load falls on all three.
    TimedView view;
    view.App().process.gcode = program;
    ShowAndWait(view);
    const Vector3f eye = view.App().process.Center + Vector3f(10, 10, 2 * view.App().process.Zoom);
    BareView bare(drawing.list.batches.at(0), eye);
    ShowAndWait(bare);
    Spread frames, bareFrames, plainFrames;
    for (int round = 0; round < 5; ++round) {
        view.plain = false;
        frames.values.push_back(FrameSeconds(view, 3));
        bareFrames.values.push_back(FrameSeconds(bare, 3));
        view.plain = true;
        plainFrames.values.push_back(FrameSeconds(view, 3));
    }
    view.plain = false;
    std::vector<double> ratios;
    for (size_t k = 0; k < frames.values.size(); ++k)
        ratios.push_back(frames.values[k] / bareFrames.values[k]);
    const Spread ratio{ratios};
    bare.hide();
    view.hide();
    std::printf("program of %zu moves: parse %.3f s, arrays built in %.3f s (%.2fx the parse, goal <= 0.5x)\n",
                program.commands.size(), parse, build, build / parse);
    std::printf("  frame %.1f ms, bare glDrawArrays of the same vertices %.1f ms: %.2fx (per round %.2f-%.2fx; "
                "goal <= 1.25x); plain drawing %.1f ms\n",
                frames.Median() * 1e3, bareFrames.Median() * 1e3, frames.Median() / bareFrames.Median(),
                ratio.Min(), ratio.Max(), plainFrames.Median() * 1e3);
}

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

void ArmadilloProgramAndPreview()
{
    const std::string model = std::string(CORVANE_SHARED_MODELS) + "/armadillo.stl";
    if (!Exists(model)) {
        std::printf("armadillo: no %s, skipped\n", model.c_str());
        return;
    }
    TimedView view;
    view.App().ReadStl(model);
    view.App().ConvertToGCode();
    ShowAndWait(view);
    // Rounds of rotating frames, the view's drawing and the plain one in turns.
    Spread fps, plainFps;
    float step = 0;
    view.view.arcball.Click(350, 400);
    view.view.RotationAtPress = view.view.RotationNow;
    for (int round = 0; round < 6; ++round)
        for (bool p : {false, true}) {
            view.plain = p;
            const int frames = 15;
            const auto start = Clock::now();
            for (int i = 0; i < frames; ++i, ++step) {
                view.view.Rotate(350.0f + 4.0f * std::fmod(step, 60.0f), 400.0f - 2.0f * std::fmod(step, 60.0f));
                view.redraw();
                Fl::flush();
            }
            (p ? plainFps : fps).values.push_back(frames / Since(start));
        }
    view.plain = false;
    std::printf("armadillo program, %zu commands, with the model: %.1f frames per second while rotating "
                "(range %.1f-%.1f; goal >= 25); plain drawing %.1f (%.1f-%.1f): %.2fx\n",
                view.App().process.gcode.commands.size(), fps.Median(), fps.Min(), fps.Max(), plainFps.Median(),
                plainFps.Min(), plainFps.Max(), fps.Median() / plainFps.Median());

    // Where a rotating frame's time goes: the model's two passes, the program.
    Spread modelAlone, plainModel, programOnly, plainProgram, grid, plainGrid;
    view.App().process.DisplayGCode = false;
    FrameSecondsBoth(view, 3, 5, modelAlone, plainModel);
    view.App().process.DisplayGCode = true;
    view.App().process.DisplayPolygons = false;
    FrameSecondsBoth(view, 3, 5, programOnly, plainProgram);
    view.App().process.DisplayGCode = false;
    FrameSecondsBoth(view, 3, 5, grid, plainGrid);
    view.App().process.DisplayPolygons = true;
    std::printf("  frame with the model alone %.1f ms (plain %.1f), the program alone %.1f ms (plain %.1f), "
                "the bare grid %.1f ms (plain %.1f)\n",
                modelAlone.Median() * 1e3, plainModel.Median() * 1e3, programOnly.Median() * 1e3,
                plainProgram.Median() * 1e3, grid.Median() * 1e3, plainGrid.Median() * 1e3);

    // The conversion's slicing of the same layers (PrepareLayer), in model
    // coordinates as the preview cuts them: on one thread, and on all cores
    // as the conversion runs it.
    const StlModel& stl = view.App().process.rfo.objects.at(0).files.at(0).stl;
    const LayerSlicingSettings slicing = MakeLayerSlicingSettings(view.App().process, 1000);
    const TriangleHeightIndex index(stl, Matrix4f::IDENTITY);
    std::vector<float> heights;
    for (float z = view.App().process.LayerThickness * 0.5f + stl.Min.z; z < stl.Max.z; z += view.App().process.LayerThickness)
        heights.push_back(z);
    auto slice = [&](unsigned threads) {
        return MedianSeconds([&] {
            ParallelFor(heights.size(), threads, [&](size_t k) {
                PreparedLayer out;
                PrepareLayer(index, heights[k], heights[k], int(k), slicing, out);
            });
        }, 3);
    };
    const double oneThread = slice(1), allCores = slice(HardwareThreads());

    view.App().process.DisplayGCode = false;
    Spread without, plainWithout;
    FrameSecondsBoth(view, 3, 5, without, plainWithout);
    view.App().process.DisplayCuttingPlane = true;
    view.App().process.DisplayAllLayers = true;
    const auto first = Clock::now();
    view.redraw();
    Fl::flush();
    const double firstFrame = Since(first);
    Spread later, plainLater;
    FrameSecondsBoth(view, 3, 5, later, plainLater);
    std::printf("armadillo preview of %zu layers: slicing them %.3f s on one thread, %.3f s on %u threads\n",
                heights.size(), oneThread, allCores, HardwareThreads());
    std::printf("  first frame %.3f s (%.2fx one thread, %.2fx all cores; goal <= 1x)\n", firstFrame,
                firstFrame / oneThread, firstFrame / allCores);
    std::printf("  later frames %.4f s (range %.4f-%.4f): %.3fx one thread, %.3fx all cores (goal <= 0.1x); "
                "plain drawing %.4f s (%.3fx one thread)\n",
                later.Median(), later.Min(), later.Max(), later.Median() / oneThread, later.Median() / allCores,
                plainLater.Median(), plainLater.Median() / oneThread);
    std::printf("  the same frame without the preview %.4f s (plain %.4f), so the kept preview's own share is "
                "%.4f s (%.3fx one thread)\n",
                without.Median(), plainWithout.Median(), later.Median() - without.Median(),
                (later.Median() - without.Median()) / oneThread);
}

void FirstFrameOfLargestModel()
{
    const char* names[] = {"stanford_bunny_ascii.stl", "ultimaker_robot.stl", "armadillo.stl"};
    std::string largest;
    off_t size = 0;
    for (const char* n : names) {
        const std::string path = std::string(CORVANE_SHARED_MODELS) + "/" + n;
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && st.st_size > size) {
            size = st.st_size;
            largest = path;
        }
    }
    if (largest.empty()) {
        std::printf("largest model: no shared models, skipped\n");
        return;
    }
    TimedView view;
    view.App().ReadStl(largest);
    const size_t triangles = view.App().process.rfo.objects.at(0).files.at(0).stl.triangles.size();
    const auto start = Clock::now();
    view.show();
    while (view.FramesDrawn() == 0)
        Fl::wait(0.001);
    std::printf("first frame after show() with %s (%zu triangles): %.3f s (goal <= 0.3 s)\n",
                largest.substr(largest.find_last_of('/') + 1).c_str(), triangles, Since(start));
    view.hide();
}

}  // namespace

int main(int argc, char** argv)
{
    auto wanted = [&](const char* part) {
        if (argc < 2)
            return true;
        for (int i = 1; i < argc; ++i)
            if (std::string(argv[i]) == part)
                return true;
        return false;
    };
    if (wanted("first"))
        FirstFrameOfLargestModel();
    if (wanted("big"))
        BigProgram();
    if (wanted("armadillo"))
        ArmadilloProgramAndPreview();
    return 0;
}

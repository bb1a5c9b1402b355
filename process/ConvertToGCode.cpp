// The conversion of the whole project into GCode, layer by layer.
//
// Layers are sliced (cut, linked, shrunk, hatched) a window at a time on all
// cores, then emitted one after another in layer order: only the emission
// carries state from layer to layer (tool position, E, the fan), so the output
// is the same byte for byte whatever the number of threads.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>

#include "common/Alerts.h"
#include "common/Diagnostics.h"
#include "common/ParallelFor.h"
#include "common/SerialQueue.h"
#include "common/StageTimes.h"
#include "gcode/EmitLayer.h"
#include "gcode/LayerSegments.h"
#include "gcode/MakeText.h"
#include "gcode/RemoveOutsideBox.h"
#include "process/ProcessController.h"
#include "process/StageSettings.h"
#include "slicer/TriangleHeightIndex.h"

namespace {

// A model layer count beyond any printer; a smaller LayerThickness would only
// run out of memory.
constexpr double kMaxLayers = 1e6;
// The closest hatch lines worth making, in mm.
constexpr float kMinLineDistance = 0.01f;
// Raft layers of one kind; real rafts have a handful.
constexpr int kMaxRaftLayers = 1000;
// Raft hatch lines of all layers together: a 1 m bed hatched at 0.01 mm
// needs about 141,000 per layer.
constexpr double kMaxRaftLines = 1e7;

class ConversionFlag {
public:
    explicit ConversionFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~ConversionFlag() { m_flag = false; }

private:
    bool& m_flag;
};

// A whole number of any size, without an exponent.
std::string LineCountText(double count)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", count);
    return text;
}

// One layer of one file, sliced and gathered, waiting for its turn to be emitted.
struct GatheredLayer {
    float z = 0;
    LayerSegments segments;
    std::string diagnostics;
};

struct PlacedFile {
    const StlModel* model;
    Matrix4f transform;
};

}  // namespace

Matrix4f ProcessController::FileTransform(const RFO_Object& object, const RFO_File& file) const
{
    return rfo.transform.transform * object.transform.transform * file.transform.transform;
}

std::string ProcessController::CheckConversionSettings() const
{
    if (!(LayerThickness > 0))
        return "Cannot convert: the layer thickness must be greater than 0.";
    if (Max.z > Min.z && (double(Max.z) - double(Min.z)) / double(LayerThickness) > kMaxLayers)
        return "Cannot convert: the layer thickness is too small for the height of the project.";
    // The first layer lies half a thickness above the bottom; a project that
    // ends below it would convert to the start and end texts alone.
    if (Max.z >= Min.z && !(LayerThickness * 0.5f + Min.z < Max.z))
        return "Cannot convert: the layer thickness is too large for the height of the project; no layer fits.";
    // A positive spacing far below any nozzle would hatch for hours; 0 and less
    // only lose the layer's infill, which the hatching itself reports.
    const bool hatches = !ShellOnly;
    if (hatches && ((InfillDistance > 0 && InfillDistance < kMinLineDistance) ||
                    (AltInfillDistance > 0 && AltInfillDistance < kMinLineDistance)))
        return "Cannot convert: the infill line distance must be at least 0.01 mm.";
    if (RaftEnable) {
        if (RaftBaseLayerCount > kMaxRaftLayers)
            return "Cannot convert: the raft can have at most 1000 base layers.";
        if (RaftInterfaceLayerCount > kMaxRaftLayers)
            return "Cannot convert: the raft can have at most 1000 interface layers.";
        if (RaftBaseLayerCount > 0 && !(RaftBaseDistance >= kMinLineDistance))
            return "Cannot convert: the raft base line distance must be at least 0.01 mm.";
        if (RaftInterfaceLayerCount > 0 && !(RaftInterfaceDistance >= kMinLineDistance))
            return "Cannot convert: the raft interface line distance must be at least 0.01 mm.";
        const double lines = RaftLineCount();
        if (!(lines <= kMaxRaftLines))
            return "Cannot convert: the raft would need " + LineCountText(lines) + " lines.";
    }
    return "";
}

bool ProcessController::ConvertToGCode(const std::string& startText, const std::string& layerText,
                                       std::string& output, const std::string& endText)
{
    if (m_converting) {
        ShowAlert("A conversion is already running.");
        return false;
    }
    const std::string problem = CheckConversionSettings();
    if (!problem.empty()) {
        ShowAlert(problem);
        return false;
    }
    ConversionFlag running(m_converting);
    // The window handles its events between layers and may change settings
    // meanwhile; the conversion keeps to the settings it started with.
    const Settings snapshot = settings();
    // What a stop request restores: the program, and the emitter state that
    // carries from one conversion to the next.
    std::vector<Command> previousProgram;
    previousProgram.swap(gcode.commands);
    const EmissionState previousEmission = emission;
    const Vector3f previousOffset = PrintOffset;
    const size_t previousRemoved = lastRemovedOutsideBox;
    lastRemovedOutsideBox = 0;

    if (progress) {
        progress->SetValue(0);
        progress->SetLabel("Converting");
        progress->SetMaximum(Max.z);
    }

    const int layerCount =
        static_cast<int>(std::ceil((LayerThickness * 0.5f + Max.z) / LayerThickness));
    const LayerSlicingSettings slicing = MakeLayerSlicingSettings(*this, layerCount);

    emission.StartConversion();
    PrintOffset = PrintMargin;
    std::vector<Command>& commands = gcode.commands;
    float zOffset = PrintMargin.z;

    if (RaftEnable) {
        PrintOffset.x += RaftSize;
        PrintOffset.y += RaftSize;
        MakeRaft(zOffset);
    }

    // Every file of every object, placed on the bed.
    std::vector<PlacedFile> placed;
    for (const RFO_Object& object : rfo.objects)
        for (const RFO_File& file : object.files) {
            Matrix4f T = FileTransform(object, file);
            T.m[12] += PrintOffset.x;  // the margin, and the raft's border when it is on
            T.m[13] += PrintOffset.y;
            placed.push_back({&file.stl, T});
        }
    const unsigned threads = conversionThreads > 0 ? conversionThreads : HardwareThreads();
    std::vector<std::unique_ptr<TriangleHeightIndex>> indexes;
    StageTimer indexing(Stage::Index);
    for (const PlacedFile& p : placed)
        indexes.push_back(std::make_unique<TriangleHeightIndex>(*p.model, p.transform, threads));
    indexing.Stop();

    std::vector<float> heights;
    for (float z = LayerThickness * 0.5f + Min.z; z < Max.z; z += LayerThickness) {
        heights.push_back(z);
        if (!(z + LayerThickness > z))
            break;  // a project so far up that the float height no longer moves
    }

    emission.E = 0;
    const EmissionSettings emissionSettings = MakeEmissionSettings(*this);
    const size_t files = placed.size();
    const size_t window = std::max<size_t>(8, size_t(threads) * 4);  // layers sliced side by side
    // The slicing threads also gather each layer's toolpaths, which needs
    // nothing but the layer; only their order and the moves carry state.
    auto sliceWindow = [&](size_t first, std::vector<GatheredLayer>& gathered, unsigned workers) {
        const size_t last = std::min(heights.size(), first + window);
        gathered.assign((last - first) * files, GatheredLayer());
        ParallelFor(gathered.size(), workers, [&](size_t k) {
            const size_t layer = first + k / files;
            const size_t file = k % files;
            PreparedLayer prepared;
            PrepareLayer(*indexes[file], heights[layer], zOffset + heights[layer],
                         static_cast<int>(layer), slicing, prepared);
            gathered[k].z = prepared.plane.Z;
            gathered[k].segments = GatherLayerSegments(prepared.plane, prepared.infill, prepared.plane.Z);
            gathered[k].diagnostics = std::move(prepared.diagnostics);
        });
    };

    GCodeTextOptions textOptions;
    textOptions.UseIncrementalEcode = snapshot.UseIncrementalEcode;
    textOptions.Use3DGcode = snapshot.Use3DGcode;
    textOptions.antioozeDistance = snapshot.EnableAntiooze ? snapshot.AntioozeDistance : 0.0f;
    textOptions.antioozeSpeed = snapshot.AntioozeSpeed;

    // Three stages run side by side: the slicing threads prepare window w + 1
    // while this thread emits window w and the text thread writes the windows
    // before, as fast as it can, without this thread waiting for it. Emission
    // and text each stay in layer order on one thread, so the output is the
    // same whatever the number of threads. The program grows only on the
    // text thread, in a list of its own that becomes the program at the end:
    // the window may draw the program between layers.
    std::vector<Command> program, emitted;
    emitted.swap(commands);  // the raft's commands, when there is a raft, go out first
    std::string text;  // swapped into output once complete, so a stop leaves output as it was
    GCodeTextStream writer(text, startText, layerText, textOptions);
    size_t removed = 0;
    // The text of a window is written in pieces side by side, by as many
    // threads as the slicing leaves idle.
    const unsigned textThreads = std::max(1u, threads / 2);
    // The program is given room for the commands the layers so far suggest
    // (expected), so that it is seldom moved while it grows.
    auto writeWindow = [&](std::vector<Command>& ready, size_t expected) {
        removed += RemoveOutsideBoxFrom(ready, 0, snapshot.m_fVolume);
        if (program.size() + ready.size() > program.capacity())
            program.reserve(std::max({expected, program.size() + ready.size(), 2 * program.capacity()}));
        program.insert(program.end(), std::make_move_iterator(ready.begin()),
                       std::make_move_iterator(ready.end()));
        writer.WriteReady(program, textThreads);
    };
    const bool textThread = threads > 2;
    const unsigned slicers = threads - (textThread ? 2 : 1);

    std::vector<GatheredLayer> current, next;
    std::future<void> nextWindow;
    // Whatever leaves this function, the slicing of the next window has
    // stopped using the layers and indexes first.
    struct WaitForSlicing {
        std::future<void>& slicing;
        ~WaitForSlicing() { if (slicing.valid()) slicing.wait(); }
    } waitForSlicing{nextWindow};
    SerialQueue textOfWindows;
    auto finishText = [&] {
        StageTimer waiting(Stage::WaitText);
        textOfWindows.Finish();  // also passes on what the writing threw
    };
    bool fanOn = false;
    size_t emittedSoFar = 0;
    if (!heights.empty()) {
        StageTimer slicingAlone(Stage::Slice);
        sliceWindow(0, current, threads);
    }
    for (size_t first = 0; first < heights.size(); first += window) {
        const size_t last = std::min(heights.size(), first + window);
        const bool more = last < heights.size();
        if (more && threads > 1)
            nextWindow = RunInBackground([&, last] { sliceWindow(last, next, slicers); });

        StageTimer emitting(Stage::Emit);
        for (size_t layer = first; layer < last; ++layer) {
            if (progress) {
                progress->SetValue(heights[layer]);
                progress->HandlePendingEvents();
            }
            const float layerStartE = emission.E;
            for (size_t file = 0; file < files; ++file) {
                GatheredLayer& part = current[(layer - first) * files + file];
                DiagWrite(part.diagnostics);
                EmitLayer(std::move(part.segments), emitted, part.z, emissionSettings, emission);
                part = GatheredLayer();  // release the layer as soon as it is emitted
            }
            if (snapshot.FanThreshold >= 0) {
                const bool wanted = emission.E - layerStartE < snapshot.FanThreshold;
                if (wanted != fanOn) {
                    fanOn = wanted;
                    emitted.emplace_back(fanOn ? CommandKind::CoolingFanOn : CommandKind::CoolingFanOff,
                                         Vector3f(-1, -1, -1), 0.0f, -1.0f);
                }
            }
        }
        emitting.Stop();
        emittedSoFar += emitted.size();
        const size_t expected = emittedSoFar + emittedSoFar * (heights.size() - last) / last * 21 / 20;
        if (textThread) {
            auto ready = std::make_shared<std::vector<Command>>(std::move(emitted));
            emitted = std::vector<Command>();
            emitted.reserve(ready->size());
            textOfWindows.Push([&, ready, expected] { writeWindow(*ready, expected); });
        } else {
            StageTimer writingText(Stage::Text);
            writeWindow(emitted, expected);
            emitted.clear();
        }
        if (more) {
            if (nextWindow.valid()) {
                StageTimer waiting(Stage::WaitSlice);
                nextWindow.get();  // also passes on what the slicing threw
            } else {
                StageTimer slicingAlone(Stage::Slice);
                sliceWindow(last, next, threads);
            }
            current.swap(next);
        }
        if (progress && progress->StopRequested()) {
            textOfWindows.Cancel();
            gcode.commands.swap(previousProgram);
            emission = previousEmission;
            PrintOffset = previousOffset;
            lastRemovedOutsideBox = previousRemoved;
            progress->SetLabel("Stopped");
            return false;
        }
    }
    finishText();
    if (fanOn)
        emitted.emplace_back(CommandKind::CoolingFanOff, Vector3f(-1, -1, -1), 0.0f, -1.0f);
    StageTimer writingText(Stage::Text);
    writeWindow(emitted, 0);

    // Said once, by whoever shows the result (the head-less run on standard
    // error), from this count.
    lastRemovedOutsideBox = removed;
    writer.Finish(program, endText);
    writingText.Stop();
    commands.swap(program);
    output.swap(text);

    if (progress)
        progress->SetLabel("Done");
    return true;
}

void ProcessController::CalcBoundingBoxAndCenter()
{
    Max = Vector3f(-500, -500, -500);
    Min = Vector3f(500, 500, 500);
    for (const RFO_Object& object : rfo.objects)
        for (const RFO_File& file : object.files) {
            const Matrix4f T = FileTransform(object, file);
            const Vector3f low = T * file.stl.Min;
            const Vector3f high = T * file.stl.Max;
            for (int j = 0; j < 3; ++j) {
                Min[j] = std::min(Min[j], low[j]);
                Max[j] = std::max(Max[j], high[j]);
            }
        }
    const Vector3f extent = Max - Min;
    if (extent.length() > 0)
        Zoom = std::max({extent.x, extent.y, extent.z, 0.0f});
    else
        Zoom = 100;
    Center = extent * 0.5f;
}

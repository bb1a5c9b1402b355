// The conversion of the whole project into GCode, layer by layer, as the
// stages of ConversionStages.h over one snapshot of the settings.
//
// Layers are sliced (cut, linked, shrunk, hatched) a window at a time on all
// cores, then emitted one after another in layer order: only the emission
// carries state from layer to layer (tool position, E, the fan), so the output
// is the same byte for byte whatever the number of threads.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/Alerts.h"
#include "common/Diagnostics.h"
#include "common/ParallelFor.h"
#include "common/StageTimes.h"
#include "process/ConversionPipeline.h"
#include "process/ConversionStages.h"
#include "process/ProcessController.h"
#include "process/SkinLayers.h"
#include "process/StageSettings.h"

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

// A number as a message shows it: "1e+20", "0.01".
std::string MessageNumber(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Coordinates beyond this many steps from the origin are too coarse in float
// for a step to move them reliably: a step is then at most two float units.
constexpr double kMaxStepsFromOrigin = double(1 << 22);

size_t CountMoves(const std::vector<Command>& commands)
{
    size_t moves = 0;
    for (const Command& c : commands)
        moves += c.IsMove() ? 1 : 0;
    return moves;
}

// What a conversion that is stopped puts back.
struct Previous {
    std::vector<Command> program;
    EmissionState emission;
    Vector3f offset;
    size_t removed;

    void PutBack(ProcessController& p, ProgressSink* progress)
    {
        p.gcode.commands.swap(program);
        p.emission = emission;
        p.PrintOffset = offset;
        p.lastRemovedOutsideBox = removed;
        if (progress) progress->SetLabel("Stopped");
    }
};

void StartProgress(ProgressSink* progress, float top)
{
    if (!progress) return;
    progress->SetValue(0);
    progress->SetLabel("Converting");
    progress->SetMaximum(top);
}

// Why a finished conversion printed nothing, or null. Start and end texts
// alone would look like a finished conversion; an empty project converts to
// them as it always has.
const char* NothingToPrint(const PlacedProject& project, const LayerEmitter& emitter,
                           const std::vector<Command>& program)
{
    if (project.files.empty())
        return nullptr;
    if (emitter.ModelMoves() == 0)
        return "Cannot convert: no layer of the model gave a move to print.";
    if (CountMoves(program) == 0)
        return "Cannot convert: every move lies outside the build volume.";
    return nullptr;
}

}  // namespace

Matrix4f ProcessController::FileTransform(const RFO_Object& object, const RFO_File& file) const
{
    return ::FileTransform(rfo, object, file);
}

double ProcessController::FarthestPlacedCoordinate() const
{
    double farthest = 0;
    const double raft = RaftEnable ? std::fabs(double(RaftSize)) : 0.0;
    for (const RFO_Object& object : rfo.objects)
        for (const RFO_File& file : object.files) {
            const Matrix4f T = FileTransform(object, file);
            for (int corner = 0; corner < 8; ++corner) {
                const Vector3f p((corner & 1) ? file.stl.Max.x : file.stl.Min.x,
                                 (corner & 2) ? file.stl.Max.y : file.stl.Min.y,
                                 (corner & 4) ? file.stl.Max.z : file.stl.Min.z);
                const Vector3f q = T * p;
                for (int j = 0; j < 3; ++j) {
                    const double c = std::fabs(double(q[j])) + std::fabs(double(PrintMargin[j])) + (j < 2 ? raft : 0);
                    if (!(c <= farthest))
                        farthest = c;  // also takes a NaN, which no step survives
                }
            }
        }
    return farthest;
}

std::string ProcessController::CheckConversionSettings() const
{
    const double farthest = FarthestPlacedCoordinate();
    if (!std::isfinite(farthest))
        return "Cannot convert: the project places a model at a coordinate that is not a finite number.";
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
    // Skin left without lines would leave holes where the part must be solid.
    if (hatches && (SolidTopLayers > 0 || SolidBottomLayers > 0) && !(SolidInfillDistance >= kMinLineDistance))
        return "Cannot convert: the solid infill line distance must be at least 0.01 mm.";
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
    // Layers, hatch lines and raft lines step in floats from the model's
    // place: far enough out, a step no longer moves and the loop never ends.
    std::vector<float> steps = {LayerThickness};
    if (hatches)
        steps.insert(steps.end(), {InfillDistance, AltInfillDistance});
    if (RaftEnable)
        steps.insert(steps.end(), {RaftBaseDistance, RaftInterfaceDistance});
    for (float step : steps)
        if (step > 0 && farthest > double(step) * kMaxStepsFromOrigin)
            return "Cannot convert: the model lies " + MessageNumber(farthest) +
                   " mm from the origin, too far out for steps of " + MessageNumber(step) + " mm.";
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
    ProgressSink* const progress = Progress();
    // The window handles its events between layers and may change settings
    // meanwhile; the conversion keeps to the settings it started with.
    const Settings snapshot = settings();
    // What a stop request restores: the program, and the emitter state that
    // carries from one conversion to the next.
    Previous previous{{}, emission, PrintOffset, lastRemovedOutsideBox};
    previous.program.swap(gcode.commands);
    lastRemovedOutsideBox = 0;
    StartProgress(progress, Max.z);
    float zOffset = 0;
    std::vector<Command> emitted = StartOnBed(snapshot, zOffset);  // the raft's commands go out first
    const unsigned threads = conversionThreads > 0 ? conversionThreads : HardwareThreads();
    StageTimer indexing(Stage::Index);
    const PlacedProject project = PlaceProject(rfo, PrintOffset, threads);
    indexing.Stop();
    const std::vector<float> heights = LayerHeights(Min.z, Max.z, snapshot.LayerThickness);
    const LayerSlicingSettings slicing = MakeLayerSlicingSettings(snapshot, ModelLayerCount(snapshot));
    emission.E = 0;
    LayerEmitter emitter(EmissionSettings(snapshot), snapshot.FanThreshold, emission);
    if (snapshot.MergeSegmentsForLink)
        emitter.SetLinkMerge({snapshot.Optimization, snapshot.m_iSerialSpeed, snapshot.UseIncrementalEcode});
    // The text of a window is written in pieces side by side; the pieces
    // briefly share the cores with the slicing of the next window. The text
    // becomes the output only once complete, so a stop leaves output as it was.
    ProgramWriter writer(startText, layerText, TextOptionsOf(snapshot), snapshot.m_fVolume,
                         std::max(1u, threads / 2));
    // Skins need every layer's neighbours: the layers are then cut ahead.
    const std::unique_ptr<SkinLayers> skins = CutLayersAhead(project.indexes, heights, slicing, threads, progress);
    if (!RunLayerPipeline({project, heights, zOffset, slicing, threads, progress, skins.get()}, emitter, writer,
                          emitted)) {
        previous.PutBack(*this, progress);
        return false;
    }
    emitter.Finish(emitted);
    StageTimer writingText(Stage::Text);
    writer.Write(emitted);
    writer.Finish(endText);
    writingText.Stop();
    std::vector<Command> program = writer.TakeProgram();
    if (const char* nothing = NothingToPrint(project, emitter, program)) {
        previous.PutBack(*this, progress);
        ShowAlert(nothing);
        return false;
    }
    // Said once, by whoever shows the result (the head-less run on standard
    // error), from this count.
    lastRemovedOutsideBox = writer.RemovedOutsideBox();
    gcode.commands = std::move(program);
    output = writer.TakeText();
    if (progress) progress->SetLabel("Done");
    return true;
}

int ProcessController::ModelLayerCount(const Settings& s) const
{
    return static_cast<int>(std::ceil((s.LayerThickness * 0.5f + Max.z) / s.LayerThickness));
}

std::vector<Command> ProcessController::StartOnBed(const Settings& s, float& zOffset)
{
    emission.StartConversion();
    PrintOffset = s.PrintMargin;
    zOffset = s.PrintMargin.z;
    if (s.RaftEnable) {
        PrintOffset.x += s.RaftSize;
        PrintOffset.y += s.RaftSize;
        MakeRaft(s, zOffset);
    }
    std::vector<Command> raft;
    raft.swap(gcode.commands);
    return raft;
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

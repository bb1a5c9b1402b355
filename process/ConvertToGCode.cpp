// The conversion of the whole project into GCode, layer by layer.
//
// Layers are sliced (cut, linked, shrunk, hatched) a window at a time on all
// cores, then emitted one after another in layer order: only the emission
// carries state from layer to layer (tool position, E, the fan), so the output
// is the same byte for byte whatever the number of threads.
#include <algorithm>
#include <cmath>
#include <memory>

#include "common/Alerts.h"
#include "common/Diagnostics.h"
#include "common/ParallelFor.h"
#include "gcode/MakeGcode.h"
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

class ConversionFlag {
public:
    explicit ConversionFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~ConversionFlag() { m_flag = false; }

private:
    bool& m_flag;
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
    // A positive spacing far below any nozzle would hatch for hours; 0 and less
    // only lose the layer's infill, which the hatching itself reports.
    const bool hatches = !ShellOnly && ShrinkQuality != 1;
    if (hatches && ((InfillDistance > 0 && InfillDistance < kMinLineDistance) ||
                    (AltInfillDistance > 0 && AltInfillDistance < kMinLineDistance)))
        return "Cannot convert: the infill line distance must be at least 0.01 mm.";
    if (RaftEnable) {
        if (RaftBaseLayerCount > 0 && !(RaftBaseDistance >= kMinLineDistance))
            return "Cannot convert: the raft base line distance must be at least 0.01 mm.";
        if (RaftInterfaceLayerCount > 0 && !(RaftInterfaceDistance >= kMinLineDistance))
            return "Cannot convert: the raft interface line distance must be at least 0.01 mm.";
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
    std::vector<std::unique_ptr<TriangleHeightIndex>> indexes;
    for (const PlacedFile& p : placed)
        indexes.push_back(std::make_unique<TriangleHeightIndex>(*p.model, p.transform));

    std::vector<float> heights;
    for (float z = LayerThickness * 0.5f + Min.z; z < Max.z; z += LayerThickness) {
        heights.push_back(z);
        if (!(z + LayerThickness > z))
            break;  // a project so far up that the float height no longer moves
    }

    emission.E = 0;
    const EmissionSettings emissionSettings = MakeEmissionSettings(*this);
    const unsigned threads = conversionThreads > 0 ? conversionThreads : HardwareThreads();
    const size_t files = placed.size();
    const size_t window = std::max<size_t>(8, size_t(threads) * 4);  // layers sliced side by side
    std::vector<PreparedLayer> prepared;
    bool fanOn = false;

    for (size_t first = 0; first < heights.size(); first += window) {
        const size_t last = std::min(heights.size(), first + window);
        prepared.assign((last - first) * files, PreparedLayer());
        ParallelFor(prepared.size(), threads, [&](size_t k) {
            const size_t layer = first + k / files;
            const size_t file = k % files;
            PrepareLayer(*indexes[file], heights[layer], zOffset + heights[layer],
                         static_cast<int>(layer), slicing, prepared[k]);
        });

        for (size_t layer = first; layer < last; ++layer) {
            if (progress) {
                progress->SetValue(heights[layer]);
                progress->HandlePendingEvents();
            }
            const float layerStartE = emission.E;
            for (size_t file = 0; file < files; ++file) {
                PreparedLayer& part = prepared[(layer - first) * files + file];
                DiagWrite(part.diagnostics);
                MakeGcode(part.plane, part.infill, commands, part.plane.Z, emissionSettings, emission);
                part = PreparedLayer();  // release the layer as soon as it is written
            }
            if (snapshot.FanThreshold >= 0) {
                const bool wanted = emission.E - layerStartE < snapshot.FanThreshold;
                if (wanted != fanOn) {
                    fanOn = wanted;
                    commands.emplace_back(fanOn ? CommandKind::CoolingFanOn : CommandKind::CoolingFanOff,
                                          Vector3f(-1, -1, -1), 0.0f, -1.0f);
                }
            }
        }
        if (progress && progress->StopRequested()) {
            gcode.commands.swap(previousProgram);
            emission = previousEmission;
            PrintOffset = previousOffset;
            lastRemovedOutsideBox = previousRemoved;
            progress->SetLabel("Stopped");
            return false;
        }
    }
    if (fanOn)
        commands.emplace_back(CommandKind::CoolingFanOff, Vector3f(-1, -1, -1), 0.0f, -1.0f);

    lastRemovedOutsideBox = RemoveOutsideBox(commands, snapshot.m_fVolume);
    output.clear();
    GCodeTextOptions text;
    text.UseIncrementalEcode = snapshot.UseIncrementalEcode;
    text.Use3DGcode = snapshot.Use3DGcode;
    text.antioozeDistance = snapshot.EnableAntiooze ? snapshot.AntioozeDistance : 0.0f;
    text.antioozeSpeed = snapshot.AntioozeSpeed;
    MakeText(commands, output, startText, layerText, endText, text);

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

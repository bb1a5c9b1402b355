/*
 * Holds the stages that turn placed models into program text. PlaceProject and LayerHeights
 * prepare the input, SliceWindow cuts layers and gathers their segments on several threads,
 * LayerEmitter turns them into commands, and ProgramWriter collects and writes these. Slicing a
 * layer needs no other layer's result, while emitter and writer carry state from call to call and
 * must be fed in layer order.
 */
#include "process/ConversionStages.h"

#include <algorithm>
#include <iterator>

#include "common/Diagnostics.h"
#include "common/ParallelFor.h"
#include "gcode/EmitLayer.h"
#include "gcode/RemoveOutsideBox.h"

Matrix4f FileTransform(const RFO& rfo, const RFO_Object& object, const RFO_File& file)
{
    return rfo.transform.transform * object.transform.transform * file.transform.transform;
}

PlacedProject PlaceProject(const RFO& rfo, const Vector3f& offset, unsigned threads)
{
    PlacedProject project;
    for (const RFO_Object& object : rfo.objects)
        for (const RFO_File& file : object.files) {
            Matrix4f T = FileTransform(rfo, object, file);
            // Added to the finished product, the offset shifts the placed model as a whole and is
            // not itself turned or scaled by the transforms.
            T.m[12] += offset.x;  // the margin, and the raft's border when it is on
            T.m[13] += offset.y;
            project.files.push_back({&file.stl, T});
        }
    // Indexes are added in the order of the files, since SliceWindow uses one number for both. The
    // files point into rfo, which must outlive the project.
    for (const PlacedProject::File& file : project.files)
        project.indexes.push_back(std::make_unique<TriangleHeightIndex>(*file.model, file.transform, threads));
    return project;
}

std::vector<float> LayerHeights(float bottom, float top, float thickness)
{
    std::vector<float> heights;
    // The heights add up in floats as they always have; the count bounds the
    // loop as well (the conversion's checks keep it below a million).
    constexpr size_t kMaxHeights = 1000001;
    // Each layer is cut at its middle: from 0 to 0.9 with thickness 0.4 the heights are 0.2 and
    // 0.6. The list is empty when the first middle is not below top.
    for (float z = thickness * 0.5f + bottom; z < top && heights.size() < kMaxHeights; z += thickness) {
        heights.push_back(z);
        // Also ends the loop after one height when the thickness is 0.
        if (!(z + thickness > z))
            break;  // a project so far up that the float height no longer moves
    }
    return heights;
}

void SliceWindow(const PlacedProject& project, const std::vector<float>& heights, float zOffset, size_t first,
                 size_t last, const LayerSlicingSettings& settings, unsigned workers,
                 std::vector<GatheredLayer>& out, SkinLayers* skins)
{
    // The slicing threads also gather each layer's toolpaths, which needs
    // nothing but the layer; only their order and the moves carry state.
    const size_t files = project.files.size();
    // The parts lie layer by layer, one per file: with 2 files and first = 10, k = 3 is file 1 of
    // layer 11. Each k writes only its own element, so the workers need no lock here.
    out.assign((last - first) * files, GatheredLayer());
    ParallelFor(out.size(), workers, [&](size_t k) {
        const size_t layer = first + k / files;
        PreparedLayer prepared;
        PrepareLayer(*project.indexes[k % files], heights[layer], zOffset + heights[layer],
                     static_cast<int>(layer), settings, prepared, skins, k % files);
        out[k].z = prepared.plane.Z;
        out[k].segments = GatherLayerSegments(prepared.plane, prepared.infill, prepared.plane.Z);
        // Kept with the part and written by EmitLayer, so messages come out in layer order
        // whichever thread finished first.
        out[k].diagnostics = std::move(prepared.diagnostics);
    });
}

LayerEmitter::LayerEmitter(const EmissionSettings& settings, float fanThreshold, EmissionState& state)
    : m_settings(settings), m_fanThreshold(fanThreshold), m_state(state)
{
}

void LayerEmitter::EmitLayer(GatheredLayer* parts, size_t files, std::vector<Command>& out)
{
    const float layerStartE = m_state.E;
    // The vector may already hold earlier layers of the window; merging must start at this one.
    const size_t layerStart = out.size();
    for (size_t file = 0; file < files; ++file) {
        GatheredLayer& part = parts[file];
        DiagWrite(part.diagnostics);
        const size_t before = out.size();
        ::EmitLayer(std::move(part.segments), out, part.z, m_settings, m_state);
        // Counted before merging, so m_moves is the number of moves emitted, not the number left
        // after it.
        for (size_t i = before; i < out.size(); ++i)
            m_moves += out[i].IsMove() ? 1 : 0;
        part = GatheredLayer();  // release the layer as soon as it is emitted
    }
    if (m_merging)
        MergeShortSegments(out, layerStart, m_merge);
    if (m_fanThreshold < 0) return;
    // Little extrusion turns the fan on: with a threshold of 5, a layer taking E from 100 to 103
    // wants it. The command goes behind this layer's moves, so it acts from the next layer on, and
    // only a change is sent.
    const bool wanted = m_state.E - layerStartE < m_fanThreshold;
    if (wanted == m_fanOn) return;
    m_fanOn = wanted;
    out.emplace_back(m_fanOn ? CommandKind::CoolingFanOn : CommandKind::CoolingFanOff, Vector3f(-1, -1, -1), 0.0f,
                     -1.0f);
}

void LayerEmitter::Finish(std::vector<Command>& out)
{
    if (m_fanOn) out.emplace_back(CommandKind::CoolingFanOff, Vector3f(-1, -1, -1), 0.0f, -1.0f);
    // A second call then adds nothing.
    m_fanOn = false;
}

GCodeTextOptions TextOptionsOf(const Settings& settings)
{
    GCodeTextOptions options;
    options.UseIncrementalEcode = settings.UseIncrementalEcode;
    options.Use3DGcode = settings.Use3DGcode;
    options.antioozeDistance = settings.EnableAntiooze ? settings.AntioozeDistance : 0.0f;
    options.antioozeSpeed = settings.AntioozeSpeed;
    return options;
}

ProgramWriter::ProgramWriter(std::string_view startText, std::string_view layerText,
                             const GCodeTextOptions& options, const Vector3f& volume, unsigned threads)
    : m_stream(m_text, startText, layerText, options), m_volume(volume), m_threads(threads)
{
}

void ProgramWriter::Write(std::vector<Command>& ready, size_t expected)
{
    m_removed += RemoveOutsideBoxFrom(ready, 0, m_volume);
    // Doubling keeps reallocations rare when the estimate is too low: with capacity 1000, 900
    // commands held, 200 new and 1500 expected, it reserves 2000.
    if (m_program.size() + ready.size() > m_program.capacity())
        m_program.reserve(std::max({expected, m_program.size() + ready.size(), 2 * m_program.capacity()}));
    m_program.insert(m_program.end(), std::make_move_iterator(ready.begin()), std::make_move_iterator(ready.end()));
    // The caller goes on filling the same vector, so the moved-out commands must not stay in it.
    ready.clear();
    m_stream.WriteReady(m_program, m_threads);
}

void ProgramWriter::Finish(std::string_view endText)
{
    // Uses m_program without a lock, so writes queued on another thread must have ended first.
    m_stream.Finish(m_program, endText);
}

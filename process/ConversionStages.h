#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gcode/Command.h"
#include "gcode/EmissionSettings.h"
#include "gcode/EmissionState.h"
#include "gcode/LayerSegments.h"
#include "gcode/MakeText.h"
#include "gcode/MergeForLink.h"
#include "geometry/RFO.h"
#include "process/LayerSlicing.h"
#include "process/Settings.h"
#include "slicer/TriangleHeightIndex.h"

// The stages of a conversion, each a function of its own over values taken
// from one settings snapshot, so a test or a benchmark can run any of them
// alone. ConvertToGCode runs them in this order; the slicing of a window of
// layers overlaps the emission of the one before and the text of the one
// before that (ConversionPipeline.h). The slice, shells and infill stages of
// one layer are in LayerSlicing.h.

// ---- Read and place -------------------------------------------------------

// Project x object x file: a point is moved by the file's transform first.
Matrix4f FileTransform(const RFO& rfo, const RFO_Object& object, const RFO_File& file);

// Every file of every object placed on the bed at `offset` (x and y), with
// the height index the slicing cuts it through.
struct PlacedProject {
    struct File {
        const StlModel* model;
        Matrix4f transform;
    };
    std::vector<File> files;
    std::vector<std::unique_ptr<TriangleHeightIndex>> indexes;
};
PlacedProject PlaceProject(const RFO& rfo, const Vector3f& offset, unsigned threads);

// The heights the layers are cut at: from half a thickness above the bottom,
// one thickness apart, below the top; at most a million and one of them.
std::vector<float> LayerHeights(float bottom, float top, float thickness);

// ---- Slice, shells, skins and infill, for a window of layers -------------

// One layer of one file, sliced and gathered, waiting for its turn to be emitted.
struct GatheredLayer {
    float z = 0;
    LayerSegments segments;
    std::string diagnostics;
};

// Layers [first, last) of every file, prepared and gathered on `workers`
// threads; layer l of file f lands at (l - first) * files + f. A layer is cut
// at heights[l] and printed zOffset higher; with skins, it was cut ahead.
void SliceWindow(const PlacedProject& project, const std::vector<float>& heights, float zOffset, size_t first,
                 size_t last, const LayerSlicingSettings& settings, unsigned workers,
                 std::vector<GatheredLayer>& out, SkinLayers* skins = nullptr);

// ---- Order and emit -------------------------------------------------------

// Emits gathered layers in order, each file's part nearest-first from where
// the tool stands, and switches the fan by how much a layer extruded (with
// FanThreshold 0 or more). Carries the tool, E and the fan from layer to layer.
class LayerEmitter {
public:
    LayerEmitter(const EmissionSettings& settings, float fanThreshold, EmissionState& state);
    // The parts of one layer, one per file; each is released once emitted.
    void EmitLayer(GatheredLayer* parts, size_t files, std::vector<Command>& out);
    // Switches a running fan off after the last layer.
    void Finish(std::vector<Command>& out);
    // Joins each layer's short printed segments for a slow serial link.
    void SetLinkMerge(const LinkMerge& merge)
    {
        m_merging = true;
        m_merge = merge;
    }
    // The moves the model's layers gave so far.
    size_t ModelMoves() const { return m_moves; }

private:
    bool m_merging = false;
    LinkMerge m_merge;
    const EmissionSettings m_settings;
    const float m_fanThreshold;
    EmissionState& m_state;
    bool m_fanOn = false;
    size_t m_moves = 0;
};

// ---- Text -----------------------------------------------------------------

// How the settings want the program written.
GCodeTextOptions TextOptionsOf(const Settings& settings);

// Turns emitted commands into the program and its text as they come: moves
// outside the build volume are left out, the rest is written on `threads`
// threads. The program and the text grow inside the writer, so the program
// the window draws and the output it shows stay whole until they are taken;
// the writer keeps what it needs of its arguments, so none of them has to
// outlive it.
class ProgramWriter {
public:
    ProgramWriter(std::string_view startText, std::string_view layerText, const GCodeTextOptions& options,
                  const Vector3f& volume, unsigned threads);
    ProgramWriter(const ProgramWriter&) = delete;
    ProgramWriter& operator=(const ProgramWriter&) = delete;
    // Takes the commands out of `ready` (which is left empty). The program is
    // given room for `expected` commands when it must grow (the caller's guess
    // from the layers so far), so that it is seldom moved while it grows.
    void Write(std::vector<Command>& ready, size_t expected = 0);
    void Finish(std::string_view endText);
    size_t RemovedOutsideBox() const { return m_removed; }
    std::vector<Command> TakeProgram() { return std::move(m_program); }
    // The whole text, once Finish has written its end.
    std::string TakeText() { return std::move(m_text); }

private:
    std::string m_text;  // before the stream, which appends to it
    std::vector<Command> m_program;
    GCodeTextStream m_stream;
    const Vector3f m_volume;
    const unsigned m_threads;
    size_t m_removed = 0;
};

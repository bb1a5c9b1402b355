#pragma once
#include <vector>

#include "common/Progress.h"
#include "process/ConversionStages.h"

// The layers of a conversion through its stages, a window of layers at a
// time: the slicing threads prepare window w + 1 while this thread emits
// window w and a text thread writes window w - 1. Emission and text each stay
// in layer order on one thread, so the output is the same whatever the
// number of threads.
struct LayerPipeline {
    const PlacedProject& project;
    const std::vector<float>& heights;
    float zOffset;  // how much higher than it is cut a layer is printed
    const LayerSlicingSettings& slicing;
    unsigned threads;
    // Shown each layer's height; asked whether to stop while a window is being
    // sliced and after each window; may be null.
    ProgressSink* progress;
};

// Runs every layer through slice, emit and text. `emitted` holds commands to
// go out before the first layer (the raft's), and holds what is left to write
// afterwards. False, after the window it was asked in, when the progress sink
// asked to stop; the layers of that window not yet begun are not sliced.
bool RunLayerPipeline(const LayerPipeline& pipeline, LayerEmitter& emitter, ProgramWriter& writer,
                      std::vector<Command>& emitted);

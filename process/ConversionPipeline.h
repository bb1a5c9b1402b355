#pragma once
#include <vector>

#include "common/Progress.h"
#include "process/ConversionStages.h"

// The layers of a conversion through its stages: the slicing threads prepare
// the layers ahead while this thread emits them one by one and a text
// thread writes the windows of layers emitted before, without this thread
// waiting for it. Emission and text each stay in layer order on one thread,
// so the output is the same whatever the number of threads.
struct LayerPipeline {
    const PlacedProject& project;
    const std::vector<float>& heights;
    float zOffset;  // how much higher than it is cut a layer is printed
    const LayerSlicingSettings& slicing;
    unsigned threads;
    // Shown each layer's height; asked whether to stop while this thread
    // waits for a layer's slicing and after each window of layers; may be null.
    ProgressSink* progress;
    SkinLayers* skins = nullptr;  // the layers cut ahead for solid skins; null without skins
};

// Runs every layer through slice, emit and text. `emitted` holds commands to
// go out before the first layer (the raft's), and holds what is left to write
// afterwards. False when the progress sink asked to stop: at once when it was
// asked while this thread waited for a layer (the layers not yet begun are
// not sliced), otherwise after the window it was asked in.
bool RunLayerPipeline(const LayerPipeline& pipeline, LayerEmitter& emitter, ProgramWriter& writer,
                      std::vector<Command>& emitted);

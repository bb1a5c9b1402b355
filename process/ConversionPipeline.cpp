#include "process/ConversionPipeline.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>

namespace {

// Emits layers [first, last) of a window that starts at layer `first`.
void EmitWindow(const LayerPipeline& p, std::vector<GatheredLayer>& window, size_t first, size_t last,
                LayerEmitter& emitter, std::vector<Command>& emitted)
{
    const size_t files = p.project.files.size();
    for (size_t layer = first; layer < last; ++layer) {
        if (p.progress) {
            p.progress->SetValue(p.heights[layer]);
            p.progress->HandlePendingEvents();
        }
        emitter.EmitLayer(&window[(layer - first) * files], files, emitted);
    }
}

}  // namespace

bool RunLayerPipeline(const LayerPipeline& p, LayerEmitter& emitter, ProgramWriter& writer,
                      std::vector<Command>& emitted)
{
    const size_t count = p.heights.size();
    const size_t window = std::max<size_t>(8, size_t(p.threads) * 4);  // layers sliced side by side
    const bool textThread = p.threads > 2;
    const unsigned slicers = p.threads - (textThread ? 2 : 1);
    // Set once the window's Stop was seen while layers were being sliced: the
    // layers not yet begun are skipped, and the conversion ends after the window.
    std::atomic<bool> stopAsked{false};
    auto slice = [&](size_t first, std::vector<GatheredLayer>& out, unsigned workers) {
        SliceWindow(p.project, p.heights, p.zOffset, first, std::min(count, first + window), p.slicing, workers, out,
                    &stopAsked);
    };
    // With a window, a long layer must not freeze it: this thread keeps
    // handling the window's events and asking for its Stop until the slicing
    // beside it is done.
    auto await = [&](std::future<void>& slicing) {
        while (slicing.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            p.progress->HandlePendingEvents();
            if (!stopAsked && p.progress->StopRequested())
                stopAsked = true;
        }
        slicing.get();  // also passes on what the slicing threw
    };
    auto sliceAwaited = [&](size_t first, std::vector<GatheredLayer>& out, unsigned workers) {
        if (p.progress == nullptr) {
            slice(first, out, workers);
            return;
        }
        std::future<void> slicing = std::async(std::launch::async, slice, first, std::ref(out), workers);
        await(slicing);
    };

    std::vector<GatheredLayer> current, next;
    std::vector<Command> writing;
    std::future<void> nextWindow, textOfWindow;
    auto finishText = [&] {
        if (textOfWindow.valid()) textOfWindow.get();  // also passes on what the writing threw
    };
    if (count > 0) sliceAwaited(0, current, p.threads);
    for (size_t first = 0; first < count; first += window) {
        const size_t last = std::min(count, first + window);
        const bool more = last < count;
        if (more && p.threads > 1)
            nextWindow = std::async(std::launch::async, slice, last, std::ref(next), slicers);

        EmitWindow(p, current, first, last, emitter, emitted);
        finishText();
        writing.swap(emitted);
        emitted.clear();
        if (textThread)
            textOfWindow = std::async(std::launch::async, [&] { writer.Write(writing); });
        else
            writer.Write(writing);
        if (more) {
            if (nextWindow.valid() && p.progress != nullptr)
                await(nextWindow);
            else if (nextWindow.valid())
                nextWindow.get();  // also passes on what the slicing threw
            else
                sliceAwaited(last, next, p.threads);
            current.swap(next);
        }
        if (p.progress && (stopAsked || p.progress->StopRequested())) {
            finishText();
            return false;
        }
    }
    finishText();
    return true;
}

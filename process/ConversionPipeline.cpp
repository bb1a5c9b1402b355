#include "process/ConversionPipeline.h"

#include <algorithm>
#include <functional>
#include <future>
#include <memory>

#include "common/ParallelFor.h"
#include "common/SerialQueue.h"
#include "common/StageTimes.h"

namespace {

// Emits layers [first, last) of a window that starts at layer `first`.
void EmitWindow(const LayerPipeline& p, std::vector<GatheredLayer>& window, size_t first, size_t last,
                LayerEmitter& emitter, std::vector<Command>& emitted)
{
    const size_t files = p.project.files.size();
    StageTimer emitting(Stage::Emit);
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
    auto slice = [&](size_t first, std::vector<GatheredLayer>& out, unsigned workers) {
        SliceWindow(p.project, p.heights, p.zOffset, first, std::min(count, first + window), p.slicing, workers, out);
    };

    std::vector<GatheredLayer> current, next;
    std::future<void> nextWindow;
    // Whatever leaves this function, the slicing of the next window has
    // stopped using the layers first.
    struct WaitForSlicing {
        std::future<void>& slicing;
        ~WaitForSlicing() { if (slicing.valid()) slicing.wait(); }
    } waitForSlicing{nextWindow};
    // Windows queue for the text thread, which writes them in order as fast
    // as it can; the emission never waits for it before the end.
    SerialQueue textOfWindows;
    auto finishText = [&] {
        StageTimer waiting(Stage::WaitText);
        textOfWindows.Finish();  // also passes on what the writing threw
    };
    size_t emittedSoFar = 0;
    if (count > 0) {
        StageTimer slicingAlone(Stage::Slice);
        slice(0, current, p.threads);
    }
    for (size_t first = 0; first < count; first += window) {
        const size_t last = std::min(count, first + window);
        const bool more = last < count;
        if (more && p.threads > 1)
            nextWindow = RunInBackground([&, last] { slice(last, next, slicers); });

        EmitWindow(p, current, first, last, emitter, emitted);
        // Room for as many commands per layer as the layers so far took.
        emittedSoFar += emitted.size();
        const size_t expected = emittedSoFar + emittedSoFar * (count - last) / last * 21 / 20;
        if (textThread) {
            auto ready = std::make_shared<std::vector<Command>>(std::move(emitted));
            emitted = std::vector<Command>();
            emitted.reserve(ready->size());
            textOfWindows.Push([&writer, ready, expected] { writer.Write(*ready, expected); });
        } else {
            StageTimer writingText(Stage::Text);
            writer.Write(emitted, expected);
        }
        if (more) {
            if (nextWindow.valid()) {
                StageTimer waiting(Stage::WaitSlice);
                nextWindow.get();  // also passes on what the slicing threw
            } else {
                StageTimer slicingAlone(Stage::Slice);
                slice(last, next, p.threads);
            }
            current.swap(next);
        }
        if (p.progress && p.progress->StopRequested()) {
            textOfWindows.Cancel();
            return false;
        }
    }
    finishText();
    return true;
}

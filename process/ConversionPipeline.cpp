#include "process/ConversionPipeline.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

#include "common/ParallelFor.h"
#include "common/SerialQueue.h"
#include "common/StageTimes.h"

namespace {

// Slices the layers on the pool ahead of the emission, in layer order as far
// as the threads allow and at most `ahead` layers beyond the last one the
// emission has taken, so a thread that finishes a layer goes straight on to
// the next instead of waiting for a whole window to end. Each layer is
// sliced on its own, so the layers are the same whatever the threads.
class LayerFeed {
public:
    LayerFeed(const LayerPipeline& p, size_t ahead, unsigned workers)
        : m_p(p), m_ahead(ahead), m_slots(ahead), m_sliced(ahead, 0)
    {
        const size_t count = p.heights.size();
        m_task = RunInBackground([this, count, workers] { ParallelFor(count, workers, [this](size_t l) { Slice(l); }); });
    }
    ~LayerFeed()
    {
        Stop();
        m_task.wait();
    }
    LayerFeed(const LayerFeed&) = delete;
    LayerFeed& operator=(const LayerFeed&) = delete;

    // Layer l, one part per file, once it is sliced; rethrows what the
    // slicing threw. With a progress sink, a long layer must not freeze the
    // window: while waiting, this thread handles its events and asks for its
    // Stop every 50 ms; null when a stop was asked.
    std::vector<GatheredLayer>* Wait(size_t layer, ProgressSink* progress)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto sliced = [&] { return m_sliced[layer % m_ahead] == layer + 1 || m_error; };
        if (!sliced()) {
            StageTimer waiting(Stage::WaitSlice);
            m_emissionWaits = true;
            while (!m_layerSliced.wait_for(lock, std::chrono::milliseconds(50), sliced)) {
                if (progress == nullptr) continue;
                lock.unlock();
                progress->HandlePendingEvents();
                const bool stop = progress->StopRequested();
                lock.lock();
                if (stop) {
                    m_emissionWaits = false;
                    return nullptr;
                }
            }
            m_emissionWaits = false;
        }
        if (m_error) std::rethrow_exception(m_error);
        return &m_slots[layer % m_ahead];
    }
    // The emission is done with layer l: its place may take layer l + ahead.
    void Done(size_t layer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = layer + 1;
        // Slicing threads that ran ahead wait for room; they are woken a
        // quarter of the room at a time, not at every layer, which cost more
        // than the emission of a small layer.
        if (m_waitingForRoom > 0 && m_done % std::max<size_t>(1, m_ahead / 4) == 0) m_room.notify_all();
    }
    void Stop()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_room.notify_all();
        m_layerSliced.notify_all();
    }

private:
    void Slice(size_t layer)
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!(m_stop || layer < m_done + m_ahead)) {
                ++m_waitingForRoom;
                m_room.wait(lock, [&] { return m_stop || layer < m_done + m_ahead; });
                --m_waitingForRoom;
            }
            if (m_stop) return;
        }
        std::vector<GatheredLayer> parts;
        try {
            SliceWindow(m_p.project, m_p.heights, m_p.zOffset, layer, layer + 1, m_p.slicing, 1, parts, m_p.skins);
        } catch (...) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_error) m_error = std::current_exception();
            m_stop = true;
            m_room.notify_all();
            m_layerSliced.notify_all();
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_slots[layer % m_ahead] = std::move(parts);
        m_sliced[layer % m_ahead] = layer + 1;
        if (m_emissionWaits) m_layerSliced.notify_one();
    }

    const LayerPipeline& m_p;
    const size_t m_ahead;
    std::vector<std::vector<GatheredLayer>> m_slots;  // layer l waits in slot l % ahead
    std::vector<size_t> m_sliced;                      // per slot: the layer in it, plus one; 0 for none
    size_t m_done = 0;                                 // layers the emission has taken
    bool m_stop = false;
    std::exception_ptr m_error;
    std::mutex m_mutex;
    std::condition_variable m_layerSliced;  // the emission waits here for its layer
    std::condition_variable m_room;         // slicing threads that ran ahead wait here
    bool m_emissionWaits = false;
    size_t m_waitingForRoom = 0;
    std::future<void> m_task;
};

// The parts of one layer, one per file: from the feed, or sliced on this
// thread without one. Null when the window's Stop came while waiting.
std::vector<GatheredLayer>* LayerParts(const LayerPipeline& p, LayerFeed* feed, size_t layer,
                                       std::vector<GatheredLayer>& alone)
{
    if (feed) return feed->Wait(layer, p.progress);
    StageTimer slicingAlone(Stage::Slice);
    SliceWindow(p.project, p.heights, p.zOffset, layer, layer + 1, p.slicing, 1, alone, p.skins);
    return &alone;
}

}  // namespace

bool RunLayerPipeline(const LayerPipeline& p, LayerEmitter& emitter, ProgramWriter& writer,
                      std::vector<Command>& emitted)
{
    const size_t count = p.heights.size();
    const size_t window = std::max<size_t>(8, size_t(p.threads) * 4);  // layers written as one piece of text
    const bool textThread = p.threads > 2;
    const size_t files = p.project.files.size();
    // Windows queue for the text thread, which writes them in order as fast
    // as it can; the emission never waits for it before the end.
    SerialQueue textOfWindows;
    auto finishText = [&] {
        StageTimer waiting(Stage::WaitText);
        textOfWindows.Finish();  // also passes on what the writing threw
    };
    std::unique_ptr<LayerFeed> feed;
    if (p.threads > 1 && count > 0) feed = std::make_unique<LayerFeed>(p, 2 * window, p.threads - 1);
    std::vector<GatheredLayer> alone;  // a layer sliced on this thread, without a feed
    size_t emittedSoFar = 0;
    for (size_t first = 0; first < count; first += window) {
        const size_t last = std::min(count, first + window);
        for (size_t layer = first; layer < last; ++layer) {
            if (p.progress) {
                p.progress->SetValue(p.heights[layer]);
                p.progress->HandlePendingEvents();
            }
            std::vector<GatheredLayer>* parts = LayerParts(p, feed.get(), layer, alone);
            if (parts == nullptr) {
                feed->Stop();
                textOfWindows.Cancel();
                return false;
            }
            StageTimer emitting(Stage::Emit);
            emitter.EmitLayer(parts->data(), files, emitted);
            emitting.Stop();
            if (feed) feed->Done(layer);
        }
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
        if (p.progress && p.progress->StopRequested()) {
            if (feed) feed->Stop();
            textOfWindows.Cancel();
            return false;
        }
    }
    finishText();
    return true;
}

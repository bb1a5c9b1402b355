#pragma once
#include <array>
#include <chrono>
#include <cstddef>

// Where a conversion's time goes, as seen by the thread that waits for it:
// each stage adds the wall time spent in it. The counters are process-wide
// and cost two clock reads per timed stretch, so they are always on; the
// benchmarks read them, nothing else depends on them.
enum class Stage : size_t {
    Read,       // reading the file into facets
    LayFlat,    // turning the largest flat face down and moving to the origin
    Index,      // sorting the facets into height bands
    Slice,      // slicing layers while nothing else can go on
    Emit,       // ordering the layers' paths into moves
    WaitSlice,  // waiting for the next layers' slicing
    WaitText,   // waiting for the text of the layers before
    Text,       // writing text while nothing else can go on
    Count
};

const char* StageName(Stage stage);

using StageSeconds = std::array<double, static_cast<size_t>(Stage::Count)>;
StageSeconds StageTimesSoFar();
void ResetStageTimes();
void AddStageTime(Stage stage, std::chrono::steady_clock::duration spent);

// Adds the time from its construction to its end (or to Stop) to a stage.
class StageTimer {
public:
    explicit StageTimer(Stage stage) : m_stage(stage), m_start(std::chrono::steady_clock::now()) {}
    ~StageTimer() { Stop(); }
    StageTimer(const StageTimer&) = delete;
    StageTimer& operator=(const StageTimer&) = delete;
    void Stop()
    {
        if (m_running) AddStageTime(m_stage, std::chrono::steady_clock::now() - m_start);
        m_running = false;
    }

private:
    Stage m_stage;
    std::chrono::steady_clock::time_point m_start;
    bool m_running = true;
};

/*
 * Sums the time spent per stage in process-wide nanosecond counters, which threads add to, read
 * and reset without a lock.
 */
#include "common/StageTimes.h"

#include <atomic>
#include <cstdint>

namespace {
constexpr size_t kStages = static_cast<size_t>(Stage::Count);
std::atomic<int64_t> spentNs[kStages];
}  // namespace

const char* StageName(Stage stage)
{
    // Same order as Stage; a name left out would be a null pointer.
    static const char* const kNames[kStages] = {"read", "flat", "index", "slice", "emit", "wait slice", "wait text", "text"};
    return static_cast<size_t>(stage) < kStages ? kNames[static_cast<size_t>(stage)] : "?";
}

StageSeconds StageTimesSoFar()
{
    StageSeconds out{};
    // Each counter is loaded separately, so totals read during a conversion may be from slightly
    // different moments; 1500000000 ns gives 1.5.
    for (size_t s = 0; s < kStages; ++s) out[s] = double(spentNs[s].load(std::memory_order_relaxed)) * 1e-9;
    return out;
}

void ResetStageTimes()
{
    for (auto& ns : spentNs) ns.store(0, std::memory_order_relaxed);
}

void AddStageTime(Stage stage, std::chrono::steady_clock::duration spent)
{
    spentNs[static_cast<size_t>(stage)].fetch_add(
        std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count(), std::memory_order_relaxed);
}

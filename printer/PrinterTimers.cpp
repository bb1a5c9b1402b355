/*
 * Keeps one-shot timers in an unsorted list and runs them on whichever thread calls RunDue,
 * RunUntil or AdvanceTo. Start stores an absolute due time and wakes a sleeping RunUntil, which
 * then works out its wait anew. List and manual clock share one lock, which is released before a
 * callback runs.
 */
#include "printer/PrinterTimers.h"

#include <algorithm>
#include <chrono>

uint64_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t PrinterTimers::NowMs() const { return SteadyMilliseconds(); }

uint64_t TimerLoop::Now() const
{
    if (!m_manual)
        return SteadyMilliseconds();
    std::lock_guard<std::mutex> lock(m_lock);
    return m_manualNow;
}

void TimerLoop::Start(double seconds, std::function<void()> callback)
{
    // Rounds to the nearest millisecond, so 0.0015 s is due in 2 ms; a negative time is due at
    // once.
    const uint64_t due = Now() + static_cast<uint64_t>(std::max(0.0, seconds) * 1000.0 + 0.5);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_entries.push_back({due, m_order++, std::move(callback)});
    }
    m_started.notify_all();
}

int TimerLoop::RunDue()
{
    int ran = 0;
    while (true) {
        std::function<void()> callback;
        {
            // The clock is read before locking because with the manual clock Now takes the same
            // non-recursive lock.
            const uint64_t now = Now();
            std::lock_guard<std::mutex> lock(m_lock);
            // Timers due at the same millisecond run in the order they were started.
            auto first = std::min_element(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
            if (first == m_entries.end() || first->due > now)
                return ran;
            callback = std::move(first->callback);
            m_entries.erase(first);
        }
        // Outside the lock: a callback usually starts its next timer.
        callback();
        ++ran;
    }
}

bool TimerLoop::RunUntil(const std::function<bool()>& done, int timeoutMs, int pollMs)
{
    const uint64_t deadline = Now() + static_cast<uint64_t>(timeoutMs);
    while (true) {
        RunDue();
        if (done())
            return true;
        const uint64_t now = Now();
        if (now >= deadline)
            return false;
        uint64_t wait = std::min<uint64_t>(static_cast<uint64_t>(pollMs), deadline - now);
        std::unique_lock<std::mutex> lock(m_lock);
        // A timer already due makes the wait 0, so the loop goes straight back to RunDue.
        for (const Entry& e : m_entries)
            wait = std::min(wait, e.due > now ? e.due - now : 0);
        if (m_manual) {
            // Simulated time: whatever would happen while waiting happens now.
            m_manualNow = now + wait;
            continue;
        }
        if (wait > 0)
            m_started.wait_for(lock, std::chrono::milliseconds(wait));
    }
}

void TimerLoop::AdvanceTo(uint64_t ms)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_manualNow = std::max(m_manualNow, ms);
    }
    RunDue();
}

size_t TimerLoop::Pending() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_entries.size();
}

#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// One-shot timers of the printer connection (connection attempt, temperature
// poll, the silence watchdog). The window runs them as toolkit timers on its
// thread; a run without a window drives a TimerLoop from its own loop.
class PrinterTimers {
public:
    virtual ~PrinterTimers() = default;
    // Calls callback once, on the timer thread, after the given time.
    virtual void Start(double seconds, std::function<void()> callback) = 0;
    // Milliseconds of the clock the timers run on; any thread.
    virtual uint64_t NowMs() const;
};

// Millisecond tick of a steady clock.
uint64_t SteadyMilliseconds();

// Timers run by whoever calls RunDue. Start may be called from any thread.
// With a manual clock (tests) time moves only through AdvanceTo.
class TimerLoop : public PrinterTimers {
public:
    TimerLoop() = default;
    explicit TimerLoop(bool manualClock) : m_manual(manualClock) {}

    void Start(double seconds, std::function<void()> callback) override;
    // Runs every timer that is due now; returns how many ran.
    int RunDue();
    // Runs due timers until done() holds or timeoutMs passed; sleeps in
    // between until the next timer or at most pollMs. With the manual clock
    // nothing sleeps: time jumps to the next timer (or by pollMs when none is
    // due sooner), and timeoutMs counts on that clock. True when done() held.
    bool RunUntil(const std::function<bool()>& done, int timeoutMs, int pollMs = 10);
    // Manual clock: moves time forward and runs whatever falls due.
    void AdvanceTo(uint64_t ms);
    uint64_t Now() const;
    uint64_t NowMs() const override { return Now(); }
    size_t Pending() const;

private:
    struct Entry {
        uint64_t due;
        uint64_t order;
        std::function<void()> callback;
    };
    bool m_manual = false;
    uint64_t m_manualNow = 0;
    uint64_t m_order = 0;
    mutable std::mutex m_lock;
    std::condition_variable m_started;
    std::vector<Entry> m_entries;
};

#pragma once
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

// Jobs run one after another in the order given, on a thread of the pool
// (RunInBackground), while the thread that gives them goes on with its own
// work. After a job throws, the jobs still queued are dropped and Finish
// rethrows what it threw.
class SerialQueue {
public:
    SerialQueue() = default;
    ~SerialQueue() { Cancel(); }
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void Push(std::function<void()> job);
    // Waits until every job given has run; rethrows the first exception.
    void Finish();
    // Drops the jobs not yet started and waits for the one running.
    void Cancel();

private:
    void RunJobs();

    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    bool m_running = false;
    std::exception_ptr m_error;
};

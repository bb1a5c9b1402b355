/*
 * Runs jobs one at a time in push order on a pool thread, held only while jobs remain; m_mutex
 * guards the queue, m_running and m_error.
 */
#include "common/SerialQueue.h"

#include "common/ParallelFor.h"

void SerialQueue::Push(std::function<void()> job)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_error)
        return;  // the jobs before failed; this one would build on them
    m_jobs.push_back(std::move(job));
    // A RunJobs already under way picks this job up itself; starting a second would let jobs
    // overlap.
    if (!m_running) {
        m_running = true;
        RunInBackground([this] { RunJobs(); });
    }
}

void SerialQueue::RunJobs()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_jobs.empty()) {
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Unlocked so that Push can queue more while the job runs.
        lock.unlock();
        std::exception_ptr error;
        try {
            job();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        if (error) {
            m_error = error;
            m_jobs.clear();
        }
    }
    m_running = false;
    m_idle.notify_all();
}

void SerialQueue::Finish()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [&] { return !m_running; });
    if (m_error) {
        std::exception_ptr error = m_error;
        // Cleared so that Push accepts jobs again.
        m_error = nullptr;
        std::rethrow_exception(error);
    }
}

void SerialQueue::Cancel()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_jobs.clear();
    // The job already running is waited for, not interrupted.
    m_idle.wait(lock, [&] { return !m_running; });
    m_error = nullptr;
}

#include "common/ParallelFor.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {
std::atomic<unsigned> threadLimit{0};

// One call of ParallelFor: the caller works through it, helpers join while
// items are left and seats are free.
struct Job {
    size_t count = 0;
    const std::function<void(size_t)>* work = nullptr;
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex errorMutex;
    std::exception_ptr error;
    size_t seats = 0;   // helpers that may still join; guarded by the pool's mutex
    size_t inside = 0;  // helpers working on it; guarded by the pool's mutex

    bool ItemsLeft() const { return !failed.load(std::memory_order_relaxed) && next.load(std::memory_order_relaxed) < count; }

    void Run()
    {
        for (size_t i; !failed.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < count;) {
            try {
                (*work)(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(errorMutex);
                if (!error)
                    error = std::current_exception();
                failed = true;
            }
        }
    }
};

// Threads started once for the whole process and parked between calls, so a
// pass costs a wake-up instead of a thread start (on a busy machine a new
// thread can wait many milliseconds for a CPU). A waking helper wakes the
// next one only while items are still unclaimed, so a small pass that its
// caller finishes alone wakes nobody, or one.
class WorkerPool {
public:
    static WorkerPool& Get()
    {
        // Never destroyed: parked workers simply end with the process, and a
        // pass still running at exit finds its pool intact. A child of fork
        // has none of the parent's threads, so it starts a pool of its own.
        static const bool started = [] {
            instance = new WorkerPool;
            pthread_atfork(nullptr, nullptr, [] { instance = new WorkerPool; });
            return true;
        }();
        (void)started;
        return *instance;
    }

    void For(size_t count, size_t helpers, const std::function<void(size_t)>& work)
    {
        Job job;
        job.count = count;
        job.work = &work;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            job.seats = helpers;
            Grow(helpers);
            m_jobs.push_back(&job);
        }
        m_wake.notify_one();
        job.Run();
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            Close(job);
            m_finished.wait(lock, [&] { return job.inside == 0; });
        }
        if (job.error)
            std::rethrow_exception(job.error);
    }

    std::future<void> Background(std::function<void()> task)
    {
        std::packaged_task<void()> packaged(std::move(task));
        std::future<void> result = packaged.get_future();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_tasks.push_back(std::move(packaged));
            // A task never waits for a helper to come free: it may be what
            // the helpers' caller is waiting for.
            if (m_idle < m_tasks.size())
                Start();
        }
        m_wake.notify_one();
        return result;
    }

private:
    static inline WorkerPool* instance = nullptr;

    // Enough workers for `helpers` helpers beside whatever else is running.
    void Grow(size_t helpers)
    {
        while (m_workers < helpers)
            Start();
    }

    void Start()
    {
        ++m_workers;
        std::thread([this] { Work(); }).detach();
    }

    // Takes the job out of the queue: no helper joins it any more.
    void Close(Job& job)
    {
        job.seats = 0;
        const auto it = std::find(m_jobs.begin(), m_jobs.end(), &job);
        if (it != m_jobs.end())
            m_jobs.erase(it);
    }

    // The first job still worth joining; exhausted ones leave the queue.
    Job* Joinable()
    {
        while (!m_jobs.empty()) {
            Job* job = m_jobs.front();
            if (job->seats > 0 && job->ItemsLeft())
                return job;
            m_jobs.pop_front();
            job->seats = 0;
        }
        return nullptr;
    }

    void Work()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (!m_tasks.empty()) {
                std::packaged_task<void()> task = std::move(m_tasks.front());
                m_tasks.pop_front();
                lock.unlock();
                task();  // what it throws goes to its future
                lock.lock();
                continue;
            }
            Job* job = Joinable();
            if (job == nullptr) {
                ++m_idle;
                m_wake.wait(lock);
                --m_idle;
                continue;
            }
            --job->seats;
            ++job->inside;
            const bool wakeAnother = job->seats > 0 && m_idle > 0;
            lock.unlock();
            if (wakeAnother && job->ItemsLeft())
                m_wake.notify_one();
            job->Run();
            lock.lock();
            if (--job->inside == 0)
                m_finished.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_finished;
    std::deque<Job*> m_jobs;
    std::deque<std::packaged_task<void()>> m_tasks;
    size_t m_workers = 0, m_idle = 0;
};

}  // namespace

unsigned HardwareThreads()
{
    const unsigned limit = threadLimit.load();
    if (limit > 0)
        return limit;
    // The CPUs this process may run on: taskset, cgroup cpusets and container
    // limits narrow it below the machine's count. Beyond 1024 CPUs the call
    // fails and the machine's count stands in.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
    return std::max(1u, std::thread::hardware_concurrency());
}

void SetThreadLimit(unsigned threads) { threadLimit = threads; }

void ParallelFor(size_t count, unsigned threads, const std::function<void(size_t)>& work)
{
    const size_t helpers = std::min<size_t>(threads > 0 ? threads - 1 : 0, count > 0 ? count - 1 : 0);
    if (helpers == 0) {
        for (size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    WorkerPool::Get().For(count, helpers, work);
}

std::future<void> RunInBackground(std::function<void()> task)
{
    return WorkerPool::Get().Background(std::move(task));
}

size_t ChunkCount(size_t count, unsigned threads, size_t minChunk)
{
    if (count == 0) return 0;
    // Rounding down keeps chunks from falling below minChunk: 10 items with minChunk 4 allow 2
    // chunks of 5.
    const size_t byCount = std::max<size_t>(1, count / std::max<size_t>(1, minChunk));
    return std::min<size_t>(byCount, std::max(1u, threads));
}

size_t ParallelChunks(size_t count, unsigned threads, size_t minChunk,
                      const std::function<void(size_t chunk, size_t begin, size_t end)>& work)
{
    const size_t chunks = ChunkCount(count, threads, minChunk);
    ParallelFor(chunks, threads, [&](size_t c) { work(c, c == 0 ? 0 : ChunkEnd(count, chunks, c - 1), ChunkEnd(count, chunks, c)); });
    return chunks;
}

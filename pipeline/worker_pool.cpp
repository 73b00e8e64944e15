/*
 * Keeps a fixed set of threads that take tasks from one queue in the order they were submitted,
 * sharing a mutex, a condition variable and a stop flag; StopAndJoin ends them. JobWorkerCount
 * turns the environment variable and the processors this process may use into a worker count.
 */
#include "pipeline/worker_pool.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

CWorkerPool::CWorkerPool(int nThreads)
{
    try {
        for (int k = 0; k < std::max(nThreads, 1); ++k)
            m_threads.emplace_back(&CWorkerPool::RunTasks, this);
    } catch (...) {
        // The destructor does not run when the constructor throws, so the threads already started
        // are joined here; destroying a joinable std::thread would call std::terminate.
        StopAndJoin();
        throw;
    }
}

CWorkerPool::~CWorkerPool()
{
    StopAndJoin();
}

void CWorkerPool::StopAndJoin()
{
    {
        const std::lock_guard lock(m_mutex);
        m_bStop = true;
        m_tasks.clear();
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
}

void CWorkerPool::Submit(Task task)
{
    {
        const std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_changed.notify_one();
}

void CWorkerPool::RunTasks()
{
    for (;;) {
        Task task;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_bStop || !m_tasks.empty(); });
            // Stop is checked before the queue, so a worker returns even while tasks remain.
            if (m_bStop)
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
}

int JobWorkerCount(const char* pszRequest, int nProcessors)
{
    int nWanted = std::max(nProcessors, 1);
    if (pszRequest != nullptr && *pszRequest != '\0') {
        char* pszEnd = nullptr;
        errno = 0;
        const long nValue = std::strtol(pszRequest, &pszEnd, 10);
        const bool bWhole = pszEnd != pszRequest && *pszEnd == '\0' && errno == 0;
        // For example, "8" on two processors gives 4 (the cap), while "0", "-2", "3x" or an
        // out-of-range number give 1.
        nWanted = bWhole && nValue >= 1 ? static_cast<int>(std::min<long>(nValue, kMaxJobWorkers)) : 1;
    }
    return std::min(nWanted, kMaxJobWorkers);
}

int JobWorkerCount()
{
    // The processors this process may run on, which a container or taskset may have
    // narrowed, rather than all the machine has.
    cpu_set_t set;
    CPU_ZERO(&set);
    const int nProcessors = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return JobWorkerCount(std::getenv(kJobThreadsVariable), nProcessors);
}

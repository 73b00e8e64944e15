#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A few threads that run tasks in the order they were handed in. The pool is
// stopped and its threads joined when it goes away, whichever way its owner ends:
// tasks not yet started are dropped, a running one is waited for.
class CWorkerPool {
public:
    // A task must not throw: it reports its own failure to whoever waits for it.
    using Task = std::function<void()>;

    // Starts nThreads threads (at least one). If a thread cannot be started, those
    // already running are stopped again before the failure is thrown.
    explicit CWorkerPool(int nThreads);
    ~CWorkerPool();
    CWorkerPool(const CWorkerPool&) = delete;
    CWorkerPool& operator=(const CWorkerPool&) = delete;

    void Submit(Task task);
    int ThreadCount() const { return static_cast<int>(m_threads.size()); }

private:
    void RunTasks();
    void StopAndJoin();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Task> m_tasks;
    bool m_bStop = false;
    std::vector<std::thread> m_threads;
};

// Environment variable that sets how many threads a job may give its work to: a
// whole number from 1; anything else counts as 1. Unset or empty: the processors
// this process may run on. Either way at most kMaxJobWorkers.
inline constexpr char kJobThreadsVariable[] = "ZELTACRYPT_THREADS";
// Each worker keeps about 1 MiB of a job's data in flight; this keeps a job's
// memory small on a machine with many processors.
inline constexpr int kMaxJobWorkers = 4;

// The workers for a job now, as the variable above and the processors allow.
int JobWorkerCount();
// The same from the variable's value (null: unset) and the processors available.
int JobWorkerCount(const char* pszRequest, int nProcessors);

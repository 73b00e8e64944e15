#pragma once
#include <atomic>

// Asks a running job to end at its next write: the window's Stop, the command
// line's signal handler. The job writes nothing after it has seen the request,
// abandons its output (an earlier destination stays as it was) and ends as
// JobOutcome::Stopped without a message of its own: the front end that asked
// says what it needs to.
class CStopRequest {
public:
    // Safe in a signal handler: a lock-free atomic store and nothing else.
    void Request() noexcept { m_bRequested.store(true, std::memory_order_relaxed); }
    bool Requested() const noexcept { return m_bRequested.load(std::memory_order_relaxed); }
    // Before the next job: a request belongs to the job it was made for.
    void Clear() noexcept { m_bRequested.store(false, std::memory_order_relaxed); }

private:
    static_assert(std::atomic<bool>::is_always_lock_free);
    std::atomic<bool> m_bRequested{false};
};

#pragma once
#include <QObject>
#include <QPointer>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <functional>

#include "jobs/jobs.h"

// The window's jobs, each on a worker thread of its own, as in Qt's worker-thread
// example: the busy flag that lets one job run at a time, the pause after each
// job, the stop, and the wait for the workers when the window goes. It knows
// nothing of the window: the job it is given reaches the window through its host,
// and the runner says by its signals how the job ended.
class CJobRunner final : public QObject {
    Q_OBJECT

public:
    // Runs one job on the worker's thread: claims bBusy as RunJob does, ends early
    // when stop is requested.
    using Job = std::function<JobOutcome(std::atomic<bool>& bBusy, const CStopRequest& stop)>;

    // pParent is the window the jobs report to: it outlives the workers.
    explicit CJobRunner(QObject* pParent) : QObject(pParent) {}

    // Starts job on a new worker. A start while a job runs gets a worker too,
    // which finds the flag taken and ends without a word.
    void Start(Job job);

    bool IsBusy() const { return m_bBusy.load(); }
    // Takes the busy flag, as a closing window does; true when a job held it already.
    bool TakeBusyFlag() { return m_bBusy.exchange(true); }
    void ClearBusyFlag() { m_bBusy = false; }

    // Every worker has a request of its own: one whose job has ended meanwhile
    // ignores it, and no later job can inherit it.
    void StopJobs();
    // For the window's end: no job begins any more, pausing workers go at once,
    // and a job still running finishes, its calls into the window served meanwhile.
    void WaitForWorkers();

signals:
    // From the worker's thread. A job has ended (not a start refused as busy).
    void jobEnded();
    // A job was stopped: it said nothing, so the window says why it ended. The
    // worker waits for the window to have said it.
    void jobStopped();

private:
    void WorkerThreadBody(const Job& job, const CStopRequest& stop);

    QPointer<QThread> m_hWorker;  // the worker of the last start, null once it has ended
    QSemaphore m_endPauses;       // released when the window goes: workers stop pausing
    // Set while a job runs: jobs test and set it in one step, and so does a close.
    std::atomic<bool> m_bBusy = false;
};

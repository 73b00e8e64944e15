#include "ui/job_runner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "ui/job_worker.h"

void CJobRunner::Start(Job job)
{
    auto* pWorker =
        new CJobWorker([this, job = std::move(job)](const CStopRequest& stop) { WorkerThreadBody(job, stop); }, this);
    connect(pWorker, &QThread::finished, pWorker, &QObject::deleteLater);
    m_hWorker = pWorker;
    pWorker->start();
}

void CJobRunner::WorkerThreadBody(const Job& job, const CStopRequest& stop)
{
    const JobOutcome outcome = job(m_bBusy, stop);
    if (outcome != JobOutcome::Busy)
        emit jobEnded();
    if (outcome == JobOutcome::Stopped)
        emit jobStopped();
    // The pause after a job; cut short when the window goes.
    m_endPauses.tryAcquire(1, 500);
}

void CJobRunner::StopJobs()
{
    for (auto* pWorker : findChildren<CJobWorker*>(Qt::FindDirectChildrenOnly))
        pWorker->RequestStop();
}

void CJobRunner::WaitForWorkers()
{
    // No job begins once the window is going (the flag is taken, as a close
    // takes it), so a worker is at most in its pause. Should a job still be
    // running, its calls into the window are served meanwhile so that it can
    // finish instead of waiting for a window that waits for it.
    m_bBusy.exchange(true);
    const QList<QThread*> workers = findChildren<QThread*>(Qt::FindDirectChildrenOnly);
    m_endPauses.release(static_cast<int>(workers.size()));
    for (QThread* pWorker : workers) {
        while (!pWorker->wait(QDeadlineTimer(20)))
            QCoreApplication::sendPostedEvents(parent(), QEvent::MetaCall);
    }
}

#pragma once
#include <QThread>

#include <functional>

#include "jobs/jobs.h"

// The thread of one start of a job, with the request that stops that job and
// no other: a stop asked for one job never reaches the next one.
class CJobWorker final : public QThread {
    Q_OBJECT

public:
    using Body = std::function<void(const CStopRequest& stop)>;

    CJobWorker(Body body, QObject* pParent) : QThread(pParent), m_body(std::move(body)) {}

    // Safe from any thread; the job ends at its next write.
    void RequestStop() { m_stop.Request(); }

protected:
    void run() override { m_body(m_stop); }

private:
    Body m_body;
    CStopRequest m_stop;
};

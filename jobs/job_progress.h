#pragma once
#include <cstdint>

#include "cipher/progress.h"
#include "jobs/job_host.h"

// Reporting step of the keystream engines: every total / 500 bytes, at least 1.
int64_t ProgressStep(int64_t nTotal);

// Receives the keystream engines' percentages for the host.
class CHostProgress final : public IProgressReceiver {
public:
    explicit CHostProgress(IJobHost& host) : m_host(host) {}
    void OnProgressPercent(int32_t nPercent) override { m_host.SetProgress(nPercent); }

private:
    IJobHost& m_host;
};

// The Blowfish job's progress, reported once per chunk: the percentage rounded
// half up, shown when it differs from the last shown (0 when the job starts).
class CChunkProgress {
public:
    CChunkProgress(IJobHost& host, int64_t nTotal) : m_host(host), m_nTotal(nTotal) {}
    void ChunkDone(int64_t nDone);

private:
    IJobHost& m_host;
    int64_t m_nTotal;
    int32_t m_nLastPercent = 0;
};

#pragma once
#include <cstdint>
#include <string>

#include "cipher/progress.h"
#include "jobs/job_host.h"

// The window title of message 2015 for a percentage. The message is decoded and
// split around its placeholder on first use and kept for the job: a small file
// changes the percentage at almost every byte, and decoding and filling the text
// each time took longer than the job itself.
class CProgressTitle {
public:
    std::string For(int32_t nPercent);

private:
    std::string m_strBefore;  // the text up to the percentage
    std::string m_strAfter;   // the text after it
    bool m_bHasPlaceholder = false;
    bool m_bLoaded = false;
};

// One change of the shown percentage: the title, the bar, and one pending event
// of the job's thread.
void ShowProgressPercent(IJobHost& host, CProgressTitle& title, int32_t nPercent);

// Reporting step of the keystream engines: every total / 500 bytes, at least 1.
int64_t ProgressStep(int64_t nTotal);

// Receives the keystream engines' percentages for the host.
class CTitleProgress final : public IProgressReceiver {
public:
    explicit CTitleProgress(IJobHost& host) : m_host(host) {}
    void OnProgressPercent(int32_t nPercent) override { ShowProgressPercent(m_host, m_title, nPercent); }

private:
    IJobHost& m_host;
    CProgressTitle m_title;
};

// The Blowfish job's progress, reported once per chunk: the percentage rounded
// half up, shown when it differs from the last shown (0 when the job starts).
class CChunkProgress {
public:
    CChunkProgress(IJobHost& host, int64_t nTotal) : m_host(host), m_nTotal(nTotal) {}
    void ChunkDone(int64_t nDone);

private:
    IJobHost& m_host;
    CProgressTitle m_title;
    int64_t m_nTotal;
    int32_t m_nLastPercent = 0;
};

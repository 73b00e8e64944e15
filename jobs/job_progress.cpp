/*
 * Computes the engines' reporting step and passes chunk percentages to the host only when they
 * change.
 */
#include "jobs/job_progress.h"

#include <algorithm>
#include <cmath>

int64_t ProgressStep(int64_t nTotal)
{
    return std::max<int64_t>(nTotal / 500, 1);
}

void CChunkProgress::ChunkDone(int64_t nDone)
{
    if (m_nTotal <= 0)
        return;
    // Rounds half up: 1 byte of 200 gives 0.5 plus 0.5, floored to 1.
    const auto nPercent =
        static_cast<int32_t>(std::floor(static_cast<double>(nDone) / static_cast<double>(m_nTotal) * 100.0 + 0.5));
    if (nPercent == m_nLastPercent)
        return;
    m_nLastPercent = nPercent;
    m_host.SetProgress(nPercent);
}

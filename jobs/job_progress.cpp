#include "jobs/job_progress.h"

#include <algorithm>
#include <cmath>

#include "res/message_format.h"
#include "res/message_ids.h"
#include "res/messages.h"

std::string CProgressTitle::For(int32_t nPercent)
{
    if (!m_bLoaded) {
        // A decoded text holds no zero byte, so the one filled in marks the placeholder.
        const std::string strMarked = FillPlaceholder(LoadMessage(MSG_PROGRESS_TITLE), 'd', std::string(1, '\0'));
        const size_t nMark = strMarked.find('\0');
        m_bHasPlaceholder = nMark != std::string::npos;
        m_strBefore = strMarked.substr(0, nMark);
        m_strAfter = m_bHasPlaceholder ? strMarked.substr(nMark + 1) : std::string();
        m_bLoaded = true;
    }
    return m_bHasPlaceholder ? m_strBefore + std::to_string(nPercent) + m_strAfter : m_strBefore;
}

void ShowProgressPercent(IJobHost& host, CProgressTitle& title, int32_t nPercent)
{
    host.SetTitle(title.For(nPercent));
    host.SetProgress(nPercent);
    host.PumpOneMessage();
}

int64_t ProgressStep(int64_t nTotal)
{
    return std::max<int64_t>(nTotal / 500, 1);
}

void CChunkProgress::ChunkDone(int64_t nDone)
{
    if (m_nTotal <= 0)
        return;
    const auto nPercent =
        static_cast<int32_t>(std::floor(static_cast<double>(nDone) / static_cast<double>(m_nTotal) * 100.0 + 0.5));
    if (nPercent == m_nLastPercent)
        return;
    m_nLastPercent = nPercent;
    ShowProgressPercent(m_host, m_title, nPercent);
}

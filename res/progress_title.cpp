#include "res/progress_title.h"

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

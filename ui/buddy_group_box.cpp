#include "ui/buddy_group_box.h"

#include <QEvent>
#include <QKeySequence>

#include "ui/mnemonic.h"

void CBuddyGroupBox::SetTitle(const QString& strTitle)
{
    setTitle(strTitle);
    // Without an Alt key the title is not the buddy's label (the password
    // field has a label of its own inside the frame).
    if (m_pBuddy && !QKeySequence::mnemonic(strTitle).isEmpty())
        m_pBuddy->setAccessibleName(WithoutMnemonic(strTitle));
}

bool CBuddyGroupBox::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Shortcut && m_pBuddy) {
        m_pBuddy->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return QGroupBox::event(pEvent);
}

#include "ui/owner_draw_button.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

COwnerDrawButton::COwnerDrawButton(int nId, DrawItemHandler onDrawItem, QWidget* pParent)
    : QAbstractButton(pParent), m_nId(nId), m_onDrawItem(std::move(onDrawItem))
{
}

void COwnerDrawButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_onDrawItem(m_nId, painter, rect());
    // The dialog's drawing knows nothing of focus; without this a person on
    // the keyboard would not see where Tab has gone.
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void COwnerDrawButton::keyPressEvent(QKeyEvent* pEvent)
{
    // A focused push button takes Enter for itself; without this the dialog
    // would pass Enter on to its default button and start a job instead of
    // browsing.
    if (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(pEvent);
}

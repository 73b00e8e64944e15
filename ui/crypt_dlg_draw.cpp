// The dialog's owner-drawn controls, the browse buttons' hover tracking and
// the pointer shapes.
#include <QAbstractButton>
#include <QCursor>
#include <QEvent>
#include <QPainter>

#include "res/dialog_102.h"
#include "ui/crypt_dlg.h"
#include "ui/owner_draw.h"
#include "ui/resources.h"

using namespace dialog102;

void CCryptDlg::OnDrawItem(int nId, QPainter& painter, const QRect& rect)
{
    const QPalette& colours = palette();
    const qreal dScale = painter.device()->devicePixelRatioF();
    switch (nId) {
    case IDC_BROWSE_SOURCE:
    case IDC_BROWSE_DEST: {
        const bool bHover = nId == IDC_BROWSE_SOURCE ? m_bHoverSource : m_bHoverDest;
        DrawBrowseButton(painter, rect, LoadBitmap(bHover ? IDB_FOLDER_OPEN : IDB_FOLDER_CLOSED, dScale));
        break;
    }
    case IDC_LINK:
    case IDC_ABOUT_LINK: {
        const auto* pLink = qobject_cast<QAbstractButton*>(GetDlgItem(nId));
        DrawLink(painter, rect, pLink ? pLink->text() : QString(), font(), colours.color(QPalette::Link));
        break;
    }
    case IDC_PROGRESS:
        DrawProgressBar(painter, rect, m_nPercent, LoadBitmap(IDB_PROGRESS, dScale),
                        colours.color(QPalette::WindowText), layoutDirection());
        break;
    default: break;
    }
}

bool CCryptDlg::PreTranslateMessage(QObject* pReceiver, QEvent* pEvent)
{
    if (pEvent->type() != QEvent::MouseMove)
        return false;
    // Moves over the dialog and its controls only: not over a message box or
    // file dialog that it owns, which may lie over a browse button.
    const auto* pWidget = qobject_cast<QWidget*>(pReceiver);
    if (pWidget && pWidget->window() == this)
        TrackHover();
    return false;
}

void CCryptDlg::TrackHover()
{
    // Where the pointer is now, not where the event says it was.
    const QPoint ptScreen = QCursor::pos();
    TrackHoverOf(IDC_BROWSE_SOURCE, m_bHoverSource, ptScreen);
    TrackHoverOf(IDC_BROWSE_DEST, m_bHoverDest, ptScreen);
}

void CCryptDlg::TrackHoverOf(int nButtonId, bool& bHover, const QPoint& ptScreen)
{
    QWidget* pButton = GetDlgItem(nButtonId);
    const QRect rcScreen(pButton->mapToGlobal(QPoint(0, 0)), pButton->size());
    const bool bNewHover = rcScreen.contains(ptScreen);
    if (bNewHover == bHover)
        return;
    bHover = bNewHover;
    pButton->repaint();
}

void CCryptDlg::OnSetCursor(QWidget* pWnd)
{
    // The hand over the links; the arrow everywhere else, the text fields too.
    if (pWnd == GetDlgItem(IDC_LINK) || pWnd == GetDlgItem(IDC_ABOUT_LINK))
        pWnd->setCursor(LoadHandCursor());
    else
        pWnd->setCursor(Qt::ArrowCursor);
}

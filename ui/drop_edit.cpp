#include "ui/drop_edit.h"

#include <sys/stat.h>

#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include "ui/link_targets.h"

// The first local file among the dropped items; the rest are not looked at.
static QString FirstDroppedFile(const QMimeData& data)
{
    if (!data.hasUrls())
        return {};
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

CDropEdit::CDropEdit() = default;

void CDropEdit::SubclassDlgItem(QLineEdit& edit)
{
    m_pEdit = &edit;
    PreSubclassWindow();
}

void CDropEdit::PreSubclassWindow()
{
    m_pEdit->setAcceptDrops(true);
    m_pEdit->installEventFilter(this);
}

QString CDropEdit::ResolveShortcut(const QString& strPath)
{
    const QString strTarget = ReadSymbolicLinkTarget(strPath);
    if (!strTarget.isEmpty())
        return strTarget;
    return ReadLinkEntryTarget(strPath);
}

// Copy is the only answer a drop ever gets: a file manager told Move may
// delete its own file, and the field takes only the path, never the file.
static bool AnswerAsCopy(QDropEvent& event, bool bTaken)
{
    if (!bTaken || !event.possibleActions().testFlag(Qt::CopyAction)) {
        event.ignore();
        return false;
    }
    event.setDropAction(Qt::CopyAction);
    event.accept();
    return true;
}

bool CDropEdit::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched != m_pEdit)
        return false;
    // Every drag event stops here: the field's own handling would insert dragged text.
    switch (pEvent->type()) {
    case QEvent::DragEnter: {
        auto* pDrag = static_cast<QDragEnterEvent*>(pEvent);
        m_bDragTaken = pDrag->mimeData() && !TakenPath(*pDrag->mimeData()).isEmpty();
        AnswerAsCopy(*pDrag, m_bDragTaken);
        return true;
    }
    case QEvent::DragMove: AnswerAsCopy(*static_cast<QDragMoveEvent*>(pEvent), m_bDragTaken); return true;
    case QEvent::DragLeave: m_bDragTaken = false; return true;
    case QEvent::Drop:
        OnDropFiles(*static_cast<QDropEvent*>(pEvent));
        m_bDragTaken = false;
        return true;
    default: return false;
    }
}

// Looked at again on the drop itself: the file may have changed since the
// drag entered.
void CDropEdit::OnDropFiles(QDropEvent& drop)
{
    const QString strPath = drop.mimeData() ? TakenPath(*drop.mimeData()) : QString();
    if (AnswerAsCopy(drop, !strPath.isEmpty()))
        m_pEdit->setText(strPath);
}

QString CDropEdit::TakenPath(const QMimeData& data) const
{
    QString strPath = FirstDroppedFile(data);
    const QString strTarget = ResolveShortcut(strPath);
    if (!strTarget.isEmpty())
        strPath = strTarget;
    if (strPath.isEmpty())
        return {};

    struct stat status {};
    if (::stat(QFile::encodeName(strPath).constData(), &status) != 0)
        return {};
    return S_ISREG(status.st_mode) ? strPath : QString();
}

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

bool CDropEdit::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched != m_pEdit)
        return false;
    switch (pEvent->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Files only: the field's own handling would insert dragged text.
        auto* pDrag = static_cast<QDragMoveEvent*>(pEvent);
        if (pDrag->mimeData() && !FirstDroppedFile(*pDrag->mimeData()).isEmpty())
            pDrag->acceptProposedAction();
        else
            pDrag->ignore();
        return true;
    }
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop: {
        auto* pDrop = static_cast<QDropEvent*>(pEvent);
        if (pDrop->mimeData())
            OnDropFiles(*pDrop->mimeData());
        pDrop->acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}

void CDropEdit::OnDropFiles(const QMimeData& data)
{
    QString strPath = FirstDroppedFile(data);
    const QString strTarget = ResolveShortcut(strPath);
    if (!strTarget.isEmpty())
        strPath = strTarget;
    if (strPath.isEmpty())
        return;

    struct stat status {};
    if (::stat(QFile::encodeName(strPath).constData(), &status) != 0)
        return;
    const bool bTaken = S_ISDIR(status.st_mode) ? m_bFolders : S_ISREG(status.st_mode) && !m_bFolders;
    if (bTaken)
        m_pEdit->setText(strPath);
}

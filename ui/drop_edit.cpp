#include "ui/drop_edit.h"

#include <sys/stat.h>

#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include "ui/link_targets.h"

// The local files among the dropped items.
static QStringList DroppedFiles(const QMimeData& data)
{
    QStringList files;
    if (!data.hasUrls())
        return files;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

// A link or a link entry stands for its target.
static QString FollowedOnce(const QString& strPath)
{
    const QString strTarget = CDropEdit::ResolveShortcut(strPath);
    return strTarget.isEmpty() ? strPath : strTarget;
}

// 0 when strPath names nothing that can be read.
static mode_t FileTypeAt(const QString& strPath)
{
    struct stat status {};
    if (strPath.isEmpty() || ::stat(QFile::encodeName(strPath).constData(), &status) != 0)
        return 0;
    return status.st_mode & S_IFMT;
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
        m_bDragTaken = pDrag->mimeData() &&
                       (!TakenPath(*pDrag->mimeData()).isEmpty() || !TakenPaths(*pDrag->mimeData()).isEmpty());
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
    const QStringList paths = drop.mimeData() ? TakenPaths(*drop.mimeData()) : QStringList();
    const QString strPath = paths.isEmpty() && drop.mimeData() ? TakenPath(*drop.mimeData()) : QString();
    if (!AnswerAsCopy(drop, !paths.isEmpty() || !strPath.isEmpty()))
        return;
    if (!paths.isEmpty())
        emit pathsDropped(paths);
    else if (m_bTakesSeveral)
        emit pathsDropped({strPath});
    else
        m_pEdit->setText(strPath);
}

// The first local file of the drop; the items after it are not looked at.
QString CDropEdit::TakenPath(const QMimeData& data) const
{
    const QStringList files = DroppedFiles(data);
    const QString strPath = files.isEmpty() ? QString() : FollowedOnce(files.first());
    const mode_t type = FileTypeAt(strPath);
    return type == S_IFREG || (m_bTakesFolder && type == S_IFDIR) ? strPath : QString();
}

QStringList CDropEdit::TakenPaths(const QMimeData& data) const
{
    if (!m_bTakesSeveral)
        return {};
    QStringList paths;
    bool bFolder = false;
    for (const QString& strFile : DroppedFiles(data)) {
        const QString strPath = FollowedOnce(strFile);
        const mode_t type = FileTypeAt(strPath);
        if (type != S_IFREG && type != S_IFDIR)
            continue;
        bFolder = bFolder || type == S_IFDIR;
        paths << strPath;
    }
    return paths.size() > 1 || bFolder ? paths : QStringList();
}

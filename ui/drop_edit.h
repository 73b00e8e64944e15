#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

class QDropEvent;
class QLineEdit;
class QMimeData;

// Makes a path field take a file dropped on it from a file manager: the
// field's text becomes the dropped file's path, a link being followed to its
// target first. A drop is only ever accepted as a copy, and only when the
// field takes its path; the pointer shows refusal over the field for anything
// else. Attached to an existing field, as the window builds its fields from
// its template. A field may also take several items or a folder (the source
// field, for a batch), or a folder alone (the destination while the window
// holds a batch).
class CDropEdit : public QObject {
    Q_OBJECT

public:
    CDropEdit();

    // Attaches to the field and makes it a drop target.
    void SubclassDlgItem(QLineEdit& edit);

    // The target stored in a link at strPath, or empty text when it is none.
    static QString ResolveShortcut(const QString& strPath);

    // Several local files or folders dropped, or one folder, are taken as a
    // whole: pathsDropped has them all, and the field's text is the window's to
    // set. So is a single file's path then.
    void SetTakesSeveral(bool bTakes) { m_bTakesSeveral = bTakes; }
    // A folder is taken like a file (the destination of a batch).
    void SetTakesFolder(bool bTakes) { m_bTakesFolder = bTakes; }

signals:
    // With SetTakesSeveral: what the drop stands for, each link followed to its target.
    void pathsDropped(const QStringList& paths);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void PreSubclassWindow();
    void OnDropFiles(QDropEvent& drop);
    // The path the field would take from data, or empty text when it takes none.
    QString TakenPath(const QMimeData& data) const;
    // With SetTakesSeveral, the paths a drop of several items or of a folder
    // stands for, those that exist; empty when it is one file or nothing.
    QStringList TakenPaths(const QMimeData& data) const;

    QLineEdit* m_pEdit = nullptr;
    // Decided when the drag enters, so that moving over the field does not
    // look at the file system again.
    bool m_bDragTaken = false;
    bool m_bTakesSeveral = false;
    bool m_bTakesFolder = false;
};

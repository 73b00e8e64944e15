#pragma once
#include <QObject>
#include <QString>

class QDropEvent;
class QLineEdit;
class QMimeData;

// Makes a path field take a file dropped on it from a file manager: the
// field's text becomes the dropped file's path, a link being followed to its
// target first. A drop is only ever accepted as a copy, and only when the
// field takes its path; the pointer shows refusal over the field for anything
// else. Attached to an existing field, as the window builds its fields from
// its template.
class CDropEdit : public QObject {
    Q_OBJECT

public:
    CDropEdit();

    // Attaches to the field and makes it a drop target.
    void SubclassDlgItem(QLineEdit& edit);

    // The target stored in a link at strPath, or empty text when it is none.
    static QString ResolveShortcut(const QString& strPath);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void PreSubclassWindow();
    void OnDropFiles(QDropEvent& drop);
    // The path the field would take from data, or empty text when it takes none.
    QString TakenPath(const QMimeData& data) const;

    QLineEdit* m_pEdit = nullptr;
    // Decided when the drag enters, so that moving over the field does not
    // look at the file system again.
    bool m_bDragTaken = false;
};

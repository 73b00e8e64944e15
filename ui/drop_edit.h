#pragma once
#include <QObject>
#include <QString>

class QLineEdit;
class QMimeData;

// Makes a path field take a file dropped on it from a file manager: the
// field's text becomes the dropped file's path, a link being followed to its
// target first. Attached to an existing field, as the window builds its
// fields from its template.
class CDropEdit : public QObject {
    Q_OBJECT

public:
    CDropEdit();

    // Attaches to the field and makes it a drop target.
    void SubclassDlgItem(QLineEdit& edit);

    // The target stored in a link at strPath, or empty text when it is none.
    static QString ResolveShortcut(const QString& strPath);

    // Set: the field takes a dropped folder and nothing else; clear: a dropped
    // regular file and nothing else.
    bool m_bFolders = false;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void PreSubclassWindow();
    void OnDropFiles(const QMimeData& data);

    QLineEdit* m_pEdit = nullptr;
};

#pragma once
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>

class QLineEdit;

// A line under a path field that tells when the path holds characters the
// field cannot show as they are (a newline shows as a blank, U+202E shows the
// rest of the name reversed) and shows the path with them escaped, as every
// message shows it. The field's text stays the exact path. With an ordinary
// path there is no line at all: the window looks as it always has, and a
// screen reader finds nothing new in it. The line takes the room between the
// field and the next control of the template, and follows the field when that
// moves or changes size.
class CPathHint : public QObject {
    Q_OBJECT

public:
    // Follows edit's text from now on: the hint comes under it, on the same
    // parent, while the path needs one.
    void Attach(QLineEdit& edit);

    // The hint's text for strPath, empty when the path needs none.
    static QString HintText(const QString& strPath);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void OnTextChanged(const QString& strPath);
    void ShowHint(const QString& strPath, const QString& strHint);
    void RemoveHint();
    void PlaceUnderField();
    // The hint for strPath, its path shortened in the middle to the width there is.
    QString FittedText(const QString& strPath) const;

    QLineEdit* m_pEdit = nullptr;
    QPointer<QLabel> m_pLabel;  // only while the path needs a hint
};

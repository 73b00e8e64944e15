#pragma once
#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;

// A line under a path field that tells when the path holds characters the
// field cannot show as they are (a newline shows as a blank, U+202E shows the
// rest of the name reversed) and shows the path with them escaped, as every
// message shows it. The field's text stays the exact path; with an ordinary
// path the line is hidden and the window looks as it always has. It takes the
// room between the field and the next control of the template, and follows
// the field when that moves or changes size.
class CPathHint : public QObject {
    Q_OBJECT

public:
    // Puts the hint under edit, on the same parent, and follows its text from now on.
    void Attach(QLineEdit& edit);

    // The hint's text for strPath, empty when the path needs none.
    static QString HintText(const QString& strPath);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void OnTextChanged(const QString& strPath);
    void PlaceUnderField();
    // The hint for strPath, its path shortened in the middle to the width there is.
    QString FittedText(const QString& strPath) const;

    QLineEdit* m_pEdit = nullptr;
    QLabel* m_pLabel = nullptr;
};

#pragma once
#include <QDialog>

#include <string>

class QLineEdit;

// The password asked a second time before encrypting: a small modal box with
// one masked field, OK and Cancel, so that a typo in a field nobody can read
// does not lock a file away for good.
class CRepeatPasswordBox final : public QDialog {
    Q_OBJECT

public:
    explicit CRepeatPasswordBox(QWidget* pParent);

    // Whether the field holds strPassword (UTF-8, as the window's own field
    // gives it); the field is emptied and the copies made to compare are wiped.
    bool TakeMatches(const std::string& strPassword);

private:
    QLineEdit* m_pEdit;
};

enum class RepeatAnswer { Same, Differs, Cancelled };

// Asks over pParent for strPassword again.
RepeatAnswer AskToRepeatPassword(QWidget* pParent, const std::string& strPassword);

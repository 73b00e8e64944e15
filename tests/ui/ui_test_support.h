#pragma once
#include <QByteArray>
#include <QLineEdit>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

// The control of dlg named strName, or null.
template <class T>
T* FindControl(const QWidget& dlg, const char* pszName)
{
    return dlg.findChild<T*>(QString::fromLatin1(pszName));
}

// Answers each message box that opens while it lives: records what it said,
// lets the test look at the window meanwhile (or press a button of its own
// choice), then presses the answer the test chose where the box offers it,
// else OK, else answers as Escape would. A box that opens while the test looks
// at another one is answered too. The box that asks for the password again
// before encrypting gets the password the window's own field holds, or the one
// the test chose, and OK.
class CMessageBoxAnswerer : public QObject {
public:
    struct Box {
        QMessageBox::Icon icon;
        QString strTitle;
        QString strText;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
    };
    using BoxHandler = std::function<void(QMessageBox& box)>;

    explicit CMessageBoxAnswerer(BoxHandler onBox = {});

    const std::vector<Box>& Boxes() const { return m_boxes; }
    // The button to press in boxes that have it, instead of OK.
    void SetAnswer(QMessageBox::StandardButton answer) { m_answer = answer; }
    // Boxes with this icon are recorded but left open, for the window to close.
    void LeaveOpen(QMessageBox::Icon icon) { m_leaveOpen = icon; }
    // What the repeat box gets instead of the window's password.
    void SetRepeatedPassword(const QString& strPassword)
    {
        m_strRepeated = strPassword;
        m_bRepeatedSet = true;
    }
    // How many times the password was asked again.
    int RepeatBoxes() const { return m_nRepeatBoxes; }
    // Waits until nCount boxes have been answered.
    bool WaitForBoxes(size_t nCount, int nTimeoutMs = 20000) const;

private:
    void AnswerOpenBox();
    void AnswerRepeatBox(QWidget& box);

    QTimer m_timer;
    BoxHandler m_onBox;
    std::vector<Box> m_boxes;
    QMessageBox::StandardButton m_answer = QMessageBox::Ok;
    // Boxes being answered: the test's look at the window may run the event loop.
    std::vector<const QMessageBox*> m_answering;
    QMessageBox::Icon m_leaveOpen = QMessageBox::NoIcon;
    std::vector<QPointer<QMessageBox>> m_leftOpen;
    QString m_strRepeated;
    bool m_bRepeatedSet = false;
    int m_nRepeatBoxes = 0;
};

// Shows the window and makes it the active one, as a window manager would
// (offscreen, nobody else does); false when it did not become active.
[[nodiscard]] bool ShowActive(QWidget& window);

// Types text the way a keyboard with any layout would, one character per key.
void TypeText(QWidget* pWidget, const QString& strText);

// Replaces the text of a field as a user does: select all, Delete, type.
void ReplaceText(QLineEdit* pEdit, const QString& strText);

// A file's whole content; empty when it cannot be read.
QByteArray ReadAll(const QString& strPath);

// Text of message nId as the window shows it, the placeholder filled.
QString MessageTextOf(int nId, const QString& strArgument = {});

#pragma once
#include <functional>
#include <vector>

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

// The control of dlg named strName, or null.
template <class T>
T* FindControl(const QWidget& dlg, const char* pszName)
{
    return dlg.findChild<T*>(QString::fromLatin1(pszName));
}

// Answers each message box that opens while it lives: records what it said,
// lets the test look at the window meanwhile, then presses OK (or the answer
// the test chose, where the box offers it; else Escape).
class CMessageBoxAnswerer : public QObject {
public:
    struct Box {
        QMessageBox::Icon icon;
        QString strTitle;
        QString strText;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
    };
    using BoxHandler = std::function<void(const QMessageBox& box)>;

    explicit CMessageBoxAnswerer(BoxHandler onBox = {});

    const std::vector<Box>& Boxes() const { return m_boxes; }
    // The button to press in boxes that have it, instead of OK.
    void SetAnswer(QMessageBox::StandardButton answer) { m_answer = answer; }
    // Waits until nCount boxes have been answered.
    bool WaitForBoxes(size_t nCount, int nTimeoutMs = 20000) const;

private:
    void AnswerOpenBox();

    QTimer m_timer;
    BoxHandler m_onBox;
    std::vector<Box> m_boxes;
    QMessageBox::StandardButton m_answer = QMessageBox::Ok;
    bool m_bAnswering = false;  // the test's look at the window may run the event loop
};

// Text of message nId as the window shows it, the placeholder filled.
QString MessageTextOf(int nId, const QString& strArgument = {});

#pragma once
#include <QGroupBox>
#include <QPointer>

// A group frame whose title labels one control it frames: the title's Alt key
// moves the focus there and the control is named after the title, as a
// label's buddy would be. The frame is drawn around its neighbours rather than
// holding them, so Qt's own rule (focus the first child) finds nothing.
class CBuddyGroupBox : public QGroupBox {
    Q_OBJECT

public:
    explicit CBuddyGroupBox(QWidget* pParent) : QGroupBox(pParent) {}

    void SetBuddy(QWidget* pBuddy) { m_pBuddy = pBuddy; }
    QWidget* Buddy() const { return m_pBuddy; }

    // Sets the title; one with an Alt key also names the buddy for screen readers.
    void SetTitle(const QString& strTitle);

protected:
    bool event(QEvent* pEvent) override;

private:
    QPointer<QWidget> m_pBuddy;
};

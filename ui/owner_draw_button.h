#pragma once
#include <QAbstractButton>

#include <functional>

class QPainter;

// A push button that leaves its whole look to its dialog: every paint hands
// the control's id, a painter and the control's rectangle to the dialog.
class COwnerDrawButton : public QAbstractButton {
    Q_OBJECT

public:
    using DrawItemHandler = std::function<void(int nId, QPainter& painter, const QRect& rect)>;

    COwnerDrawButton(int nId, DrawItemHandler onDrawItem, QWidget* pParent);

    int GetDlgCtrlID() const { return m_nId; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    int m_nId;
    DrawItemHandler m_onDrawItem;
};

/*
 * Test helpers built around a polling answerer: a 10 ms timer inspects the active modal widget,
 * fills in and confirms the repeat-password box, or records a QMessageBox and clicks an answer for
 * it. The free functions show windows, type keys, replace field text and read files. WaitForBoxes
 * spins the event loop until enough boxes have been recorded.
 */
#include "ui_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

#include "ui/message_box.h"

CMessageBoxAnswerer::CMessageBoxAnswerer(BoxHandler onBox) : m_onBox(std::move(onBox))
{
    connect(&m_timer, &QTimer::timeout, this, &CMessageBoxAnswerer::AnswerOpenBox);
    m_timer.start(10);
}

void CMessageBoxAnswerer::AnswerOpenBox()
{
    QWidget* pModal = QApplication::activeModalWidget();
    // The repeat box is matched by object name before the QMessageBox cast, because it need not be
    // a QMessageBox at all.
    if (pModal && pModal->isVisible() && pModal->objectName() == QLatin1String("repeatPasswordBox")) {
        AnswerRepeatBox(*pModal);
        return;
    }
    auto* pBox = qobject_cast<QMessageBox*>(pModal);
    // The handler may run the event loop, which re-enters this slot while the same box is still
    // the active modal. This check keeps that box from being recorded or clicked twice, while a
    // different box that opens meanwhile is still handled.
    if (!pBox || !pBox->isVisible() || std::find(m_answering.begin(), m_answering.end(), pBox) != m_answering.end())
        return;
    // A box left open stays the active modal; without this check, every tick would record it
    // again.
    if (std::find(m_leftOpen.begin(), m_leftOpen.end(), pBox) != m_leftOpen.end())
        return;
    QPushButton* pDefault = pBox->defaultButton();
    // The box is recorded before the leave-open test, so left-open boxes still count towards
    // WaitForBoxes.
    m_boxes.push_back({pBox->icon(), pBox->windowTitle(), pBox->text(), pBox->standardButtons(),
                       pDefault != nullptr ? pBox->standardButton(pDefault) : QMessageBox::NoButton});
    if (pBox->icon() == m_leaveOpen && m_leaveOpen != QMessageBox::NoIcon) {
        m_leftOpen.emplace_back(pBox);
        return;
    }
    m_answering.push_back(pBox);
    // The handler may close or delete the box; the QPointer then goes null and no button is
    // clicked.
    const QPointer<QMessageBox> box(pBox);
    if (m_onBox)
        m_onBox(*pBox);
    if (box && box->isVisible()) {
        // The order is: the chosen answer, then OK, then the escape button, and reject only when
        // none of these exist.
        if (QAbstractButton* pAnswer = box->button(m_answer))
            pAnswer->click();
        else if (QAbstractButton* pOk = box->button(QMessageBox::Ok))
            pOk->click();
        else if (QAbstractButton* pEscape = box->escapeButton())
            pEscape->click();
        else
            box->reject();
    }
    // Only the address is compared, so erasing works even when the box was already deleted.
    m_answering.erase(std::find(m_answering.begin(), m_answering.end(), pBox));
}

void CMessageBoxAnswerer::AnswerRepeatBox(QWidget& box)
{
    ++m_nRepeatBoxes;
    // The password is the one given to SetRepeatedPassword; otherwise the parent's passwordEdit
    // text; and empty when there is no parent or no such field.
    QString strPassword = m_strRepeated;
    if (!m_bRepeatedSet) {
        const auto* pField = box.parentWidget() ? FindControl<QLineEdit>(*box.parentWidget(), "passwordEdit") : nullptr;
        strPassword = pField ? pField->text() : QString();
    }
    auto* pEdit = FindControl<QLineEdit>(box, "repeatPasswordEdit");
    pEdit->setFocus();
    TypeText(pEdit, strPassword);
    box.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

bool CMessageBoxAnswerer::WaitForBoxes(size_t nCount, int nTimeoutMs) const
{
    // This counts recorded boxes, left-open ones included, not only those that were clicked.
    return QTest::qWaitFor([&] { return m_boxes.size() >= nCount; }, nTimeoutMs);
}

bool ShowActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

QString MessageTextOf(int nId, const QString& strArgument)
{
    return QString::fromStdString(MessageText(nId, strArgument.toStdString()));
}

void ReplaceText(QLineEdit* pEdit, const QString& strText)
{
    pEdit->setFocus();
    pEdit->selectAll();
    // After selectAll, Delete empties the field, so keyClicks types into it from the start.
    QTest::keyClick(pEdit, Qt::Key_Delete);
    QTest::keyClicks(pEdit, strText);
}

QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    // A failed open gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TypeText(QWidget* pWidget, const QString& strText)
{
    for (const QChar c : strText) {
        // Each press carries only the character as text with Key_unknown, so no key code or layout
        // mapping is involved; no release event is sent.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(pWidget, &press);
    }
}

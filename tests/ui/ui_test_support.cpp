#include "ui_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "ui/message_box.h"

CMessageBoxAnswerer::CMessageBoxAnswerer(BoxHandler onBox) : m_onBox(std::move(onBox))
{
    connect(&m_timer, &QTimer::timeout, this, &CMessageBoxAnswerer::AnswerOpenBox);
    m_timer.start(10);
}

void CMessageBoxAnswerer::AnswerOpenBox()
{
    auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (m_bAnswering || !pBox || !pBox->isVisible())
        return;
    m_bAnswering = true;
    QPushButton* pDefault = pBox->defaultButton();
    m_boxes.push_back({pBox->icon(), pBox->windowTitle(), pBox->text(), pBox->standardButtons(),
                       pDefault != nullptr ? pBox->standardButton(pDefault) : QMessageBox::NoButton});
    if (m_onBox)
        m_onBox(*pBox);
    if (QAbstractButton* pAnswer = pBox->button(m_answer))
        pAnswer->click();
    else if (QAbstractButton* pOk = pBox->button(QMessageBox::Ok))
        pOk->click();
    else
        pBox->reject();
    m_bAnswering = false;
}

bool CMessageBoxAnswerer::WaitForBoxes(size_t nCount, int nTimeoutMs) const
{
    return QTest::qWaitFor([&] { return m_boxes.size() >= nCount; }, nTimeoutMs);
}

QString MessageTextOf(int nId, const QString& strArgument)
{
    return QString::fromStdString(MessageText(nId, strArgument.toStdString()));
}

#include "ui/message_box.h"

#include <QMessageBox>
#include <QString>

#include "res/messages.h"

// The dialog's own title names the program in every box.
static constexpr int kIdsTitle = 2000;

std::string MessageText(int nId, const std::string& strArgument)
{
    return FormatMessage(nId, strArgument);
}

void ShowMessageBox(QWidget* pParent, int nId, MessageIcon icon, const std::string& strArgument)
{
    QMessageBox box(icon == MessageIcon::Stop ? QMessageBox::Critical : QMessageBox::Warning,
                    QString::fromStdString(LoadMessage(kIdsTitle)),
                    QString::fromStdString(MessageText(nId, strArgument)), QMessageBox::Ok, pParent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool AskYesNo(QWidget* pParent, int nId)
{
    QMessageBox box(QMessageBox::Question, QString::fromStdString(LoadMessage(kIdsTitle)),
                    QString::fromStdString(LoadMessage(nId)), QMessageBox::Yes | QMessageBox::No, pParent);
    box.setDefaultButton(QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

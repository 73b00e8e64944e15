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

static void ExecMessageBox(QWidget* pParent, int nId, MessageIcon icon, const std::string& strArgument,
                           Qt::TextInteractionFlags flags)
{
    QMessageBox box(icon == MessageIcon::Stop ? QMessageBox::Critical : QMessageBox::Warning,
                    QString::fromStdString(LoadMessage(kIdsTitle)),
                    QString::fromStdString(MessageText(nId, strArgument)), QMessageBox::Ok, pParent);
    box.setTextFormat(Qt::PlainText);
    if (flags != Qt::NoTextInteraction)
        box.setTextInteractionFlags(flags);
    box.exec();
}

void ShowMessageBox(QWidget* pParent, int nId, MessageIcon icon, const std::string& strArgument)
{
    ExecMessageBox(pParent, nId, icon, strArgument, Qt::NoTextInteraction);
}

void ShowSelectableMessageBox(QWidget* pParent, int nId, MessageIcon icon, const std::string& strArgument)
{
    ExecMessageBox(pParent, nId, icon, strArgument, Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

bool AskYesNo(QWidget* pParent, int nId, QPointer<QMessageBox>* ppOpen)
{
    QMessageBox box(QMessageBox::Question, QString::fromStdString(LoadMessage(kIdsTitle)),
                    QString::fromStdString(LoadMessage(nId)), QMessageBox::Yes | QMessageBox::No, pParent);
    box.setDefaultButton(QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    if (ppOpen)
        *ppOpen = &box;
    return box.exec() == QMessageBox::Yes;
}

/*
 * Builds every modal message box the program shows. Each text, from a message id or from a job
 * error, goes to ShowBox (OK only) or AskBox (Yes and No), which title the box with MSG_TITLE,
 * show the text as plain text and block in exec until the box is closed. ErrorBoxText is the one
 * place an error's message is joined to its file and system reason, for both the plain error box
 * and the decrypt-anyway question.
 */
#include "ui/message_box.h"

#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include "res/message_ids.h"
#include "res/messages.h"

namespace {

// Plain text: a file name is shown as it is, never read as markup.
void ShowBox(QWidget* pParent, QMessageBox::Icon icon, const std::string& strText,
             Qt::TextInteractionFlags flags = Qt::NoTextInteraction)
{
    // The dialog's own title names the program in every box.
    QMessageBox box(icon, QString::fromStdString(LoadMessage(MSG_TITLE)), QString::fromStdString(strText),
                    QMessageBox::Ok, pParent);
    box.setTextFormat(Qt::PlainText);
    // Flags are set only when asked for, so the other boxes keep QMessageBox's own default
    // interaction.
    if (flags != Qt::NoTextInteraction)
        box.setTextInteractionFlags(flags);
    box.exec();
}

// Yes and No, No being the default (Enter) and Escape's answer. True for Yes.
bool AskBox(QWidget* pParent, QMessageBox::Icon icon, const std::string& strText, QPointer<QMessageBox>* ppOpen)
{
    QMessageBox box(icon, QString::fromStdString(LoadMessage(MSG_TITLE)), QString::fromStdString(strText),
                    QMessageBox::Yes | QMessageBox::No, pParent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    // The QPointer clears itself when the stack box is destroyed on return, so the caller's
    // pointer is never left dangling after the question ends.
    if (ppOpen)
        *ppOpen = &box;
    // Any result other than Yes counts as No, including a box closed by the asker.
    return box.exec() == QMessageBox::Yes;
}

QMessageBox::Icon BoxIcon(MessageIcon icon)
{
    // Any icon other than Stop gets the warning icon.
    return icon == MessageIcon::Stop ? QMessageBox::Critical : QMessageBox::Warning;
}

}  // namespace

std::string ErrorBoxText(const JobError& error)
{
    std::string strDetail = ErrorFileToAdd(error);
    // File "a.txt" with reason "Permission denied" gives "a.txt: Permission denied". A reason with
    // no file gives the reason alone.
    if (const std::string strReason = ErrorReasonToAdd(error); !strReason.empty())
        strDetail += strDetail.empty() ? strReason : ": " + strReason;
    const std::string strText = ErrorMessageText(error);
    // With no detail the box holds only the message, with no trailing line break.
    return strDetail.empty() ? strText : strText + "\n" + strDetail;
}

void ShowErrorBox(QWidget* pParent, const JobError& error)
{
    ShowBox(pParent, QMessageBox::Critical, ErrorBoxText(error));
}

bool AskToDecryptAnywayBox(QWidget* pParent, const JobError& refusal)
{
    // The blank line sets the question apart from the error above it.
    return AskBox(pParent, QMessageBox::Warning, ErrorBoxText(refusal) + "\n\n" + LoadMessage(MSG_DECRYPT_ANYWAY),
                  nullptr);
}

std::string MessageText(int nId, const std::string& strArgument)
{
    return FormatMessage(nId, strArgument);
}

void ShowMessageBox(QWidget* pParent, int nId, MessageIcon icon, const std::string& strArgument)
{
    ShowBox(pParent, BoxIcon(icon), MessageText(nId, strArgument));
}

void ShowSelectableMessageBox(QWidget* pParent, int nId, MessageIcon icon, const std::string& strArgument)
{
    ShowBox(pParent, BoxIcon(icon), MessageText(nId, strArgument),
            Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

bool AskYesNo(QWidget* pParent, int nId, QPointer<QMessageBox>* ppOpen)
{
    return AskBox(pParent, QMessageBox::Question, LoadMessage(nId), ppOpen);
}

bool AskYesNoText(QWidget* pParent, const std::string& strText)
{
    return AskBox(pParent, QMessageBox::Question, strText, nullptr);
}

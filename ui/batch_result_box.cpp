#include "ui/batch_result_box.h"

#include <QMessageBox>

#include "res/message_ids.h"
#include "res/messages.h"

namespace {

// The box lists this many files that were not done; its details all of them.
constexpr qsizetype kResultLines = 12;

QString Message(int nId)
{
    return QString::fromStdString(LoadMessage(nId));
}

QString ResultText(int nDone, int nSkipped, int nFailed, const QStringList& notDone)
{
    QString strText = QString::fromStdString(FormatMessageArgs<MSG_BATCH_RESULT>(nDone, nSkipped, nFailed));
    if (notDone.isEmpty())
        return strText;
    strText += QStringLiteral("\n\n") + Message(MSG_BATCH_NOT_DONE) + QLatin1Char('\n') +
               notDone.mid(0, kResultLines).join(QLatin1Char('\n'));
    if (notDone.size() > kResultLines)
        strText += QLatin1Char('\n') + QString::fromStdString(FormatMessageArgs<MSG_BATCH_MORE_IN_DETAILS>(
                                           static_cast<int>(notDone.size() - kResultLines)));
    return strText;
}

}  // namespace

void ShowBatchResultBox(QWidget* pParent, int nDone, int nSkipped, int nFailed, const QStringList& notDone)
{
    // Plain text: a file name is shown as it is, never read as markup.
    QMessageBox box(nFailed > 0 ? QMessageBox::Critical : QMessageBox::Warning, Message(MSG_TITLE),
                    ResultText(nDone, nSkipped, nFailed, notDone), QMessageBox::Ok, pParent);
    box.setObjectName(QStringLiteral("batchResultBox"));
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (notDone.size() > kResultLines)
        box.setDetailedText(notDone.join(QLatin1Char('\n')));
    box.exec();
}

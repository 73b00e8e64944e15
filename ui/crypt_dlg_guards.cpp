// What the window asks before a job starts, so that no typo in a hidden
// password, no stray Enter and no typed path costs a file: when encrypting, the
// password a second time (or whether an empty one is meant), then whether a
// destination that exists is to be replaced. Any No ends it there, with
// nothing written.
#include <fcntl.h>
#include <sys/stat.h>

#include "base/printable_name.h"
#include "files/file_layer.h"
#include "jobs/jobs.h"
#include "res/message_ids.h"
#include "res/messages.h"
#include "ui/crypt_dlg.h"
#include "ui/message_box.h"
#include "ui/repeat_password_box.h"

namespace {

// Anything at all: a file, a folder, a FIFO, a device, a link even when dangling.
bool AnythingAt(const std::string& strPath)
{
    struct stat status {};
    return PosixFileLayer().StatusAt(AT_FDCWD, strPath.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

bool CCryptDlg::ConfirmStart()
{
    // A file that appears at the destination meanwhile is kept, unless the user
    // said to replace what is there.
    m_settings.bKeepExisting = true;
    if (InBatchMode())
        return ConfirmBatchStart();
    // A start while a job runs ends without a word, and the job says itself why
    // it refuses to start: neither is worth a question first.
    if (IsBusy() || CheckJobSettings(m_settings, PosixFileLayer()).nMessageId != 0)
        return true;
    if (m_settings.direction == Direction::Encrypt && !ConfirmPassword())
        return false;
    return ConfirmReplace();
}

bool CCryptDlg::ConfirmPassword()
{
    if (m_settings.strPassword.empty())
        return AskYesNo(this, MSG_ASK_EMPTY_PASSWORD);
    switch (AskToRepeatPassword(this, m_settings.strPassword)) {
    case RepeatAnswer::Same: return true;
    case RepeatAnswer::Differs: ShowMessageBox(this, MSG_PASSWORDS_DIFFER, MessageIcon::Stop, {}); return false;
    case RepeatAnswer::Cancelled: return false;
    }
    return false;
}

bool CCryptDlg::ConfirmReplace()
{
    const std::string& strDest = m_settings.strDest;
    if (!AnythingAt(strDest))
        return true;
    if (strDest != m_strConfirmedDest &&
        !AskYesNoText(this, FormatMessageArgs<MSG_ASK_REPLACE>(PrintableFileName(strDest))))
        return false;
    m_settings.bKeepExisting = false;
    return true;
}

void CCryptDlg::RememberChosenDest()
{
    m_strSuggestedDest.clear();
    // The dialog asks about what it sees: a file, or a link to one.
    struct stat status {};
    const bool bAsked = PosixFileLayer().StatusAt(AT_FDCWD, m_settings.strDest.c_str(), &status, 0) == 0;
    m_strConfirmedDest = bAsked ? m_settings.strDest : std::string();
}

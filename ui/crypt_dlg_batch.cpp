// Several sources at once: files and folders chosen together (a drop, the file
// dialog, a file manager's selection) are one batch, with one password, into
// one destination folder, by the same rules as the command line's -r --to-dir.
// One file stays the single-file window, with all its questions.
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QStyle>

#include "base/printable_name.h"
#include "files/file_layer.h"
#include "format/trailer_lookup.h"
#include "jobs/jobs.h"
#include "res/dialog_102.h"
#include "res/message_ids.h"
#include "res/messages.h"
#include "ui/batch_result_box.h"
#include "ui/crypt_dlg.h"
#include "ui/message_box.h"
#include "ui/window_batch_host.h"
#include "ui/window_job_host.h"

using namespace dialog102;

namespace {

// The tooltip lists this many sources at most; a screen reader gets them all.
constexpr qsizetype kToolTipSources = 25;

QString Message(int nId)
{
    return QString::fromStdString(LoadMessage(nId));
}

QLineEdit& Field(const CCryptDlg& dlg, int nId)
{
    auto* pField = qobject_cast<QLineEdit*>(dlg.GetDlgItem(nId));
    Q_ASSERT(pField);
    return *pField;
}

bool IsFolder(const QString& strPath)
{
    return QFileInfo(strPath).isDir();
}

bool MakesBatch(const QStringList& sources)
{
    return sources.size() > 1 || (sources.size() == 1 && IsFolder(sources.first()));
}

// One name a line, escaped as every message shows a name.
QStringList PrintableNames(const QStringList& paths, qsizetype nMax)
{
    QStringList names;
    for (qsizetype i = 0; i < paths.size() && i < nMax; ++i)
        names << QString::fromStdString(PrintableFileName(paths[i].toStdString()));
    return names;
}

bool HasRecognisedTrailer(const QString& strPath)
{
    TrailerDetails details;
    return LookUpTrailer(PosixFileLayer(), strPath.toStdString(), details).outcome == TrailerLookup::Recognised;
}

}  // namespace

void CCryptDlg::SetStartSources(const QStringList& sources, const std::string& strDest)
{
    if (!MakesBatch(sources)) {
        SetStartPaths(sources.isEmpty() ? std::string() : sources.first().toStdString(), strDest);
        return;
    }
    EnterBatchMode(sources);
    if (!strDest.empty()) {
        m_settings.strDest = strDest;
        m_strSuggestedDest.clear();
        UpdateData(false);
    }
    GetDlgItem(m_settings.strDest.empty() ? IDC_DEST : IDC_PASSWORD)->setFocus();
}

void CCryptDlg::ChooseStartButton(Direction direction)
{
    SetDefaultStartButton(direction == Direction::Encrypt ? IDC_ENCRYPT : IDC_DECRYPT);
}

void CCryptDlg::SetSources(const QStringList& sources)
{
    if (sources.isEmpty())
        return;
    if (MakesBatch(sources)) {
        EnterBatchMode(sources);
        return;
    }
    LeaveBatchMode();
    Field(*this, IDC_SOURCE).setText(sources.first());
}

void CCryptDlg::TakeTypedFolderAsBatch()
{
    if (InBatchMode() || m_settings.strSource.empty())
        return;
    const QString strSource = QString::fromStdString(m_settings.strSource);
    if (IsFolder(strSource))
        EnterBatchMode({QFileInfo(strSource).absoluteFilePath()});
}

void CCryptDlg::CreateSourceButtons()
{
    // Inside the field, at its end, where a search field has its own: the
    // template stays as it is. The open dialog chooses files; a folder is
    // chosen here.
    auto& source = Field(*this, IDC_SOURCE);
    QAction* pFolder = source.addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    pFolder->setObjectName(QStringLiteral("chooseSourceFolderAction"));
    pFolder->setText(Message(MSG_CHOOSE_SOURCE_FOLDER));
    pFolder->setToolTip(Message(MSG_CHOOSE_SOURCE_FOLDER));
    connect(pFolder, &QAction::triggered, this, &CCryptDlg::OnBrowseSourceFolder);
    m_pClearSources =
        source.addAction(style()->standardIcon(QStyle::SP_LineEditClearButton), QLineEdit::TrailingPosition);
    m_pClearSources->setObjectName(QStringLiteral("clearSourcesAction"));
    m_pClearSources->setText(Message(MSG_CLEAR_SOURCES));
    // The keyboard's way: Delete or Backspace in the field, which holds no text to delete then.
    m_pClearSources->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    m_pClearSources->setShortcutContext(Qt::WidgetShortcut);
    m_pClearSources->setToolTip(QString::fromStdString(FormatMessageArgs<MSG_BROWSE_TOOLTIP>(
        LoadMessage(MSG_CLEAR_SOURCES),
        QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText).toStdString())));
    m_pClearSources->setVisible(false);
    connect(m_pClearSources, &QAction::triggered, this, [this] {
        LeaveBatchMode();
        GetDlgItem(IDC_SOURCE)->setFocus();
    });
}

void CCryptDlg::OnBrowseSourceFolder()
{
    const QString strFolder = QFileDialog::getExistingDirectory(this, Message(MSG_CHOOSE_SOURCE_FOLDER));
    if (!strFolder.isEmpty())
        SetSources({strFolder});
}

void CCryptDlg::EnterBatchMode(const QStringList& sources)
{
    UpdateData(true);
    m_batchSources = sources;
    m_settings.strSource.clear();
    auto& source = Field(*this, IDC_SOURCE);
    source.setText(QString::fromStdString(FormatMessageArgs<MSG_BATCH_SOURCE_COUNT>(static_cast<int>(sources.size()))));
    source.setReadOnly(true);
    QStringList tip = PrintableNames(sources, kToolTipSources);
    if (sources.size() > kToolTipSources)
        tip << QString::fromStdString(
            FormatMessageArgs<MSG_BATCH_MORE_SOURCES>(static_cast<int>(sources.size() - kToolTipSources)));
    // As rich text, escaped, a name a line: a name that looks like markup is
    // shown as it is, and none is wrapped.
    source.setToolTip(QStringLiteral("<p style='white-space:pre'>") +
                      tip.join(QLatin1Char('\n')).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
                      QStringLiteral("</p>"));
    source.setAccessibleDescription(PrintableNames(sources, sources.size()).join(QLatin1Char('\n')));
    m_pClearSources->setVisible(true);
    m_editDest.SetTakesFolder(true);
    ShowBatchCaptions(true);
    SuggestDestFolder();
    // Enter decrypts what looks encrypted, as for a single file.
    SetDefaultStartButton(HasRecognisedTrailer(sources.first()) ? IDC_DECRYPT : IDC_ENCRYPT);
}

void CCryptDlg::LeaveBatchMode()
{
    if (!InBatchMode())
        return;
    m_batchSources.clear();
    auto& source = Field(*this, IDC_SOURCE);
    source.setReadOnly(false);
    source.setToolTip(QString());
    source.setAccessibleDescription(QString());
    m_pClearSources->setVisible(false);
    m_editDest.SetTakesFolder(false);
    ShowBatchCaptions(false);
    // The folder the window suggested goes with the batch; the field follows
    // the next source as it does for any.
    auto& dest = Field(*this, IDC_DEST);
    if (!m_strSuggestedDest.isEmpty() && dest.text() == m_strSuggestedDest)
        dest.clear();
    m_strSuggestedDest.clear();
    m_settings.strSource.clear();
    source.clear();
    UpdateData(true);
}

void CCryptDlg::ShowBatchCaptions(bool bBatch)
{
    SetCaption(IDC_GROUP_SOURCE, bBatch ? MSG_SOURCES_GROUP : MSG_SOURCE_GROUP);
    SetCaption(IDC_GROUP_DEST, bBatch ? MSG_DEST_FOLDER_GROUP : MSG_DEST_GROUP);
    SetCaption(IDC_BROWSE_DEST, bBatch ? MSG_BROWSE_DEST_FOLDER : MSG_BROWSE_DEST);
    SetBrowseToolTip(IDC_BROWSE_DEST);
}

void CCryptDlg::SuggestDestFolder()
{
    auto& dest = Field(*this, IDC_DEST);
    if (!dest.text().isEmpty() && dest.text() != m_strSuggestedDest)
        return;
    m_strSuggestedDest = QFileInfo(m_batchSources.first()).absolutePath();
    m_settings.strDest = m_strSuggestedDest.toStdString();
    dest.setText(m_strSuggestedDest);
}

void CCryptDlg::OnBrowseDestFolder()
{
    UpdateData(true);
    const QString strFolder = QFileDialog::getExistingDirectory(this, Message(MSG_CHOOSE_DEST_FOLDER),
                                                                QString::fromStdString(m_settings.strDest));
    if (strFolder.isEmpty())
        return;
    m_settings.strDest = strFolder.toStdString();
    m_strSuggestedDest.clear();
    UpdateData(false);
}

bool CCryptDlg::ConfirmBatchStart()
{
    m_bReplaceBatchOutputs = false;
    // A start while a job runs ends without a word.
    if (IsBusy())
        return true;
    if (m_settings.strDest.empty()) {
        ShowMessageBox(this, MSG_DEST_FOLDER_EMPTY, MessageIcon::Stop, {});
        return false;
    }
    // Nobody types the password for a folder the batch cannot use.
    int nFolder = -1;
    if (const JobError problem = OpenBatchFolder(PosixFileLayer(), m_settings.strDest, nFolder);
        problem.nMessageId != 0) {
        ShowErrorBox(this, problem);
        return false;
    }
    PosixFileLayer().Close(nFolder);
    if (m_settings.direction == Direction::Encrypt && !ConfirmPassword())
        return false;
    if (const int nExisting = CountExistingBatchOutputs(BatchSettingsNow(), PosixFileLayer()); nExisting > 0)
        m_bReplaceBatchOutputs = AskYesNoText(this, FormatMessageArgs<MSG_ASK_REPLACE_MANY>(nExisting));
    return true;
}

BatchSettings CCryptDlg::BatchSettingsNow() const
{
    BatchSettings batch;
    for (const QString& strSource : m_batchSources)
        batch.sources.push_back(strSource.toStdString());
    batch.strFolder = m_settings.strDest;
    batch.job = m_settings;
    // The folder is opened once at the end, not each file.
    batch.job.bRunAfter = false;
    batch.bReplaceExisting = m_bReplaceBatchOutputs;
    batch.bRecursive = true;
    return batch;
}

void CCryptDlg::StartBatchJob()
{
    auto pHost = std::make_shared<CWindowJobHost>();
    ConnectJobHost(*pHost);
    m_jobRunner.Start([pHost, batch = BatchSettingsNow(), bOpen = m_settings.bRunAfter](std::atomic<bool>& bBusy,
                                                                                        const CStopRequest& stop) {
        return BatchThreadProc(batch, bOpen, *pHost, bBusy, stop);
    });
}

JobOutcome CCryptDlg::BatchThreadProc(const BatchSettings& settings, bool bOpenFolder, CWindowJobHost& host,
                                      std::atomic<bool>& bBusy, const CStopRequest& stop)
{
    host.SetStopRequest(stop);
    CWindowBatchHost batchHost(host, settings.strFolder, bOpenFolder);
    return RunBatchJob(settings, batchHost, PosixFileLayer(), bBusy);
}

void CCryptDlg::OnBatchResult(int nDone, int nSkipped, int nFailed, const QStringList& notDone)
{
    WithdrawStopQuestion();
    ShowBatchResultBox(this, nDone, nSkipped, nFailed, notDone);
}

#pragma once
// The window keeps its established names; each stands here for a Qt mechanism:
//   CCryptDlg, DoModal          a QDialog and its exec()
//   OnInitDialog                the end of the constructor, once the controls exist
//   GetDlgItem, SetDlgItemText  the controls built from template 102, looked up by id
//   DoDataExchange, UpdateData  CDataExchange (ui/data_exchange.h): members to controls and back
//   PostCommand, OnCommand      a call queued to the dialog (QMetaObject::invokeMethod)
//   PreTranslateMessage         an event filter on the whole application
//   OnCancel                    reject(): Escape, the Close button and the window manager's close
//   OnDrawItem                  the paint callback of the owner-drawn buttons
//   OnSetCursor                 QWidget::setCursor, set once per control
//   OnStartJob, m_bBusy         CJobRunner (ui/job_runner.h): worker threads and signals
//   the job's window calls      signals of CWindowJobHost (ui/window_job_host.h), served on
//   (title, SetProgress, boxes) the window's thread: the worker never touches the dialog
//   SubclassDlgItem (CDropEdit) an event filter on the field
#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "jobs/jobs.h"
#include "ui/data_exchange.h"
#include "ui/desktop_opener.h"
#include "ui/drop_edit.h"
#include "ui/job_runner.h"
#include "ui/path_hint.h"

class QMessageBox;
class QPainter;
class QAction;
class QRadioButton;
class QUrl;
class CWindowJobHost;

// The program's main window: the settings of a job, the two start buttons,
// the file pickers, the progress display and the web link. Built from dialog
// template 102; every text on it comes from the message table.
class CCryptDlg : public QDialog {
    Q_OBJECT

public:
    // Opens an address or a file with the user's own programs, and says
    // through onResult whether a program took it.
    using UrlOpener = std::function<void(const QUrl& url, OpenResult onResult)>;

    explicit CCryptDlg(QWidget* pParent = nullptr);
    ~CCryptDlg() override;

    // Runs the dialog until it is closed.
    int DoModal();

    // Fills the two file fields as the program was asked to at its start
    // (empty: left empty) and gives the focus to the first field still empty.
    void SetStartPaths(const std::string& strSource, const std::string& strDest);
    // The same for the sources given (absolute): one file as above; several,
    // or a folder, make a batch, with strDest (when given) its folder.
    void SetStartSources(const QStringList& sources, const std::string& strDest);
    // The start button that Enter presses, as the command line chose it.
    void ChooseStartButton(Direction direction);

    // Sources chosen by a drop or the file dialog: several, or a folder, make a
    // batch (one password, one destination folder); one file is the
    // single-file window again.
    void SetSources(const QStringList& sources);
    bool InBatchMode() const { return !m_batchSources.isEmpty(); }

    // The control with id nId (as in template 102), or null.
    QWidget* GetDlgItem(int nId) const;

    // Stores the percentage that the progress bar shows and repaints it now.
    void SetProgress(int32_t nPercent);
    int32_t GetProgress() const { return m_nPercent; }

    // Saving (true) reads the controls into the settings; loading (false)
    // sets the controls from them.
    void UpdateData(bool bSaveAndValidate = true);

    // What opens the web link and, with "open when done", the output;
    // tests put their own in place of the user's programs.
    void SetUrlOpener(UrlOpener openUrl);
    // Opens url with the opener set, and says through onResult whether a program took it.
    void OpenUrl(const QUrl& url, OpenResult onResult);

    // The address the web link probes and opens; empty (the default) means
    // the project's home page of the message table. Tests put a server of
    // their own in its place, to see what a click really sends.
    void SetHomePageUrl(std::string strUrl);

    bool IsBusy() const { return m_jobRunner.IsBusy(); }

    // Requests strUrl once as strAgent, past every cache, without waiting for
    // it; onDone gets 1 when the server answered, 0 when it could not be had.
    void ProbeUrl(const std::string& strUrl, const std::string& strAgent, std::function<void(int)> onDone);

protected:
    void DoDataExchange(CDataExchange& dx);
    // Sees every event before it is handled: here, the pointer's moves.
    bool PreTranslateMessage(QObject* pReceiver, QEvent* pEvent);
    void OnInitDialog();
    void OnCancel();

    // Qt's ways out: the Escape key, the window manager's close
    // and the cancel button all end in reject().
    void reject() override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    // The decorative icon.
    void paintEvent(QPaintEvent* pEvent) override;

private:
    void CreateControls();
    void ConnectHandlers();
    void SetDialogTexts();
    void SetDlgItemText(int nId, const QString& strText);
    // Caption nId from message nMessageId, remembered for the fit check.
    void SetCaption(int nId, int nMessageId);
    void SetBrowseToolTip(int nId);
    void SetCipherToolTips();

    // Commands the dialog posts to itself, handled once the current event is done.
    void PostCommand(int nId);
    void OnCommand(int nId);

    void OnEncrypt();
    void OnDecrypt();
    // What the window asks before a job starts (ui/crypt_dlg_guards.cpp): true
    // when the job is to start, with m_settings.bKeepExisting set as the answers
    // allow. Any No, a cancelled or differing repeat of the password: false.
    bool ConfirmStart();
    bool ConfirmPassword();
    bool ConfirmReplace();
    // The save dialog has named m_settings.strDest: the user's own, which no
    // source changes; when something is there, the dialog asked before, and that
    // answer stands for the Replace question.
    void RememberChosenDest();
    void OnStartJob();
    // The job of one start, on its worker's thread. Static: the worker reaches
    // the window only through host's signals, never through the dialog itself.
    static JobOutcome WorkerThreadProc(const JobSettings& settings, CWindowJobHost& host, std::atomic<bool>& bBusy,
                                       const CStopRequest& stop);
    // What host reports reaches the slots below, each on the window's thread.
    void ConnectJobHost(const CWindowJobHost& host);
    void OnJobProgressStarted();
    void OnJobProgress(int nPercent, const QString& strTitle);
    void OnJobProgressEnded();
    void OnJobMessage(int nId, MessageIcon icon, const std::string& strArgument);
    void OnJobError(const JobError& error);
    void OnAskToDecryptAnyway(const JobError& refusal, bool* pbYes);
    void OnOpenJobOutput(const QString& strPath);
    // Escape, Close or the window manager's close while a job runs.
    void AskToStopJob();
    // Closes the question whether to stop the job, as No, when it is open: the
    // job has ended, or has something to say or ask of its own.
    void WithdrawStopQuestion();
    // A job has ended (not a start refused as busy): a question about
    // stopping it no longer applies.
    void OnJobEnded();
    // A stopped job has said nothing: the window says why it ended.
    void OnJobStopped();

    void OnBrowseSource();
    void OnBrowseDest();

    // Batch mode (ui/crypt_dlg_batch.cpp): the source field says how many
    // sources there are, read-only, and lists them in its tooltip and for a
    // screen reader; the destination is a folder; the clear button beside the
    // source returns to a single editable path.
    // The clear button, and the one that chooses a source folder.
    void CreateSourceButtons();
    void OnBrowseSourceFolder();
    void EnterBatchMode(const QStringList& sources);
    // A folder typed into the source field is worked through at the start, as
    // a dropped one would be (not while it is typed: every folder on the way
    // to a file would make a batch).
    void TakeTypedFolderAsBatch();
    void LeaveBatchMode();
    void ShowBatchCaptions(bool bBatch);
    // Suggests the first source's folder, unless the user has typed, picked or dropped one.
    void SuggestDestFolder();
    void OnBrowseDestFolder();
    // Before a batch: the folder usable, the password twice when encrypting,
    // then one question for all the outputs that exist already.
    bool ConfirmBatchStart();
    BatchSettings BatchSettingsNow() const;
    void StartBatchJob();
    // With bOpenFolder, the folder opens in the user's file manager at the end.
    static JobOutcome BatchThreadProc(const BatchSettings& settings, bool bOpenFolder, CWindowJobHost& host,
                                      std::atomic<bool>& bBusy, const CStopRequest& stop);
    void OnBatchResult(int nDone, int nSkipped, int nFailed, const QStringList& notDone);
    void OnRefreshControls();

    // The source field names another file: when its trailer records a type and
    // a method, the type list and the method buttons move there and Enter
    // decrypts; the destination follows as long as the window suggested it.
    void OnSourceChanged(const QString& strText);
    void ShowRecordedSettings(TypeIndex recordedType, Method method);
    // The start button that Enter presses: IDC_ENCRYPT or IDC_DECRYPT.
    void SetDefaultStartButton(int nId);
    // Fills the destination field with the name beside strSource (empty: no
    // file to name it after) unless the user has typed, picked or dropped one.
    void SuggestDestination(const std::string& strSource, bool bEncrypting);

    void OnDrawItem(int nId, QPainter& painter, const QRect& rect);
    void TrackHover();
    void TrackHoverOf(int nButtonId, bool& bHover, const QPoint& ptScreen);
    void OnSetCursor(QWidget* pWnd);

    void OnLinkClicked();
    std::string HomePageUrl() const;
    // The second link: what the format protects, in a box.
    void OnAboutClicked();

    std::vector<QRadioButton*> MethodGroup() const;

    // The settings of a job, as the controls last gave them: the password as
    // UTF-8, at most 255 bytes in it or in an old code page; the method of the
    // checked button; the direction set by the start button pressed. A job
    // starts from a copy. The password's buffer is reserved and locked once and
    // only ever assigned within it, so this is never assigned as a whole.
    JobSettings m_settings;
    bool m_bHoverSource = false;  // the pointer is over the source browse button
    bool m_bHoverDest = false;    // the pointer is over the destination browse button
    int32_t m_nPercent = 0;       // what the progress bar shows
    QString m_strSavedTitle;      // the title a job's progress replaces, to come back at its end
    CDropEdit m_editSource;
    CDropEdit m_editDest;
    CPathHint m_hintSource;  // under the path fields: their paths' hidden characters, escaped
    CPathHint m_hintDest;
    QIcon m_hIcon;
    // The worker threads, the busy flag and the pause after a job.
    CJobRunner m_jobRunner{this};

    QPointer<QMessageBox> m_pStopQuestion;  // open while the window asks whether to stop the job
    // The destination the save dialog asked about before naming it; empty when none.
    std::string m_strConfirmedDest;
    // What the window last put into the destination field; the field still
    // holding it (or nothing) is the window's to change.
    QString m_strSuggestedDest;

    // The sources of a batch, absolute; empty: the window works on one file.
    QStringList m_batchSources;
    // The user's answer to the question about outputs that exist already.
    bool m_bReplaceBatchOutputs = false;
    QAction* m_pClearSources = nullptr;  // inside the source field, in batch mode

    std::map<int, QWidget*> m_controls;
    UrlOpener m_openUrl;
    std::string m_strHomePageUrl;  // empty: MSG_HOME_PAGE
};

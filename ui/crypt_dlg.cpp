#include "ui/crypt_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QToolTip>
#include <QUrl>

#include "base/secret_guard.h"
#include "res/dialog_102.h"
#include "res/message_ids.h"
#include "res/messages.h"
#include "ui/accessibility.h"
#include "ui/buddy_group_box.h"
#include "ui/dialog_builder.h"
#include "ui/dialog_fit.h"
#include "ui/file_filter.h"
#include "ui/mnemonic.h"
#include "ui/password_validator.h"
#include "ui/resources.h"
#include "ui/settings_exchange.h"
#include "ui/url_probe.h"

using namespace dialog102;

namespace {

// The longest password the field takes, in bytes of UTF-8: 255 characters of
// an old code page, each of them three bytes here at most.
constexpr size_t kMaxPasswordBytes = 3 * 255;

QString Message(int nId)
{
    return QString::fromStdString(LoadMessage(nId));
}

// A sentence as rich text, which a tooltip wraps; plain text would run on in
// one line across the screen. (Qt::convertFromPlainText would keep it on one
// line too: it writes every space as a non-breaking one.)
QString WrappingToolTip(const QString& strText)
{
    return QStringLiteral("<p>") + strText.toHtmlEscaped() + QStringLiteral("</p>");
}

template <class T>
T& Control(const CCryptDlg& dlg, int nId)
{
    auto* pControl = qobject_cast<T*>(dlg.GetDlgItem(nId));
    Q_ASSERT(pControl);
    return *pControl;
}

}  // namespace

CCryptDlg::CCryptDlg(QWidget* pParent)
    // No system menu, no minimise or maximise box. The title bar's close box
    // that desktops on Linux expect ends in the cancel path like every other way out.
    : QDialog(pParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_hIcon(LoadAppIcon()),
      m_openUrl([this](const QUrl& url, OpenResult onResult) { OpenWithDesktop(url, this, std::move(onResult)); })
{
    // The password field's value stays in this one buffer, kept out of swap.
    ReserveLockedString(m_settings.strPassword, kMaxPasswordBytes);
    // Before any control is created: Qt asks the factories once per control.
    InstallOwnerDrawAccessibility();
    CreateControls();
    ConnectHandlers();
    OnInitDialog();
    Control<QLineEdit>(*this, IDC_SOURCE).setFocus();
}

CCryptDlg::~CCryptDlg()
{
    // A probe still under way must not report into a dialog that is going.
    qDeleteAll(findChildren<CUrlProbe*>(Qt::FindDirectChildrenOnly));
    m_jobRunner.WaitForWorkers();
}

int CCryptDlg::DoModal()
{
    return exec();
}

void CCryptDlg::SetStartPaths(const std::string& strSource, const std::string& strDest)
{
    // The source first, so that a destination given too replaces the one the
    // window suggests for it.
    m_settings.strSource = strSource;
    UpdateData(false);
    if (!strDest.empty()) {
        m_settings.strDest = strDest;
        UpdateData(false);
    }
    for (int nId : {IDC_SOURCE, IDC_DEST, IDC_PASSWORD}) {
        auto& field = Control<QLineEdit>(*this, nId);
        if (field.text().isEmpty()) {
            field.setFocus();
            break;
        }
    }
}

QWidget* CCryptDlg::GetDlgItem(int nId) const
{
    const auto it = m_controls.find(nId);
    return it == m_controls.end() ? nullptr : it->second;
}

void CCryptDlg::CreateControls()
{
    m_controls = CreateDialogControls(
        *this, [this](int nId, QPainter& painter, const QRect& rect) { OnDrawItem(nId, painter, rect); });
    auto& password = Control<QLineEdit>(*this, IDC_PASSWORD);
    password.setValidator(new CPasswordValidator(&password));
    // A refused key or paste would otherwise look like a keyboard that failed.
    connect(&password, &QLineEdit::inputRejected, this, [&password] {
        QToolTip::showText(password.mapToGlobal(QPoint(0, password.height())), Message(MSG_PASSWORD_TOO_LONG),
                           &password);
    });
}

void CCryptDlg::ConnectHandlers()
{
    const auto connectClick = [this](int nId, void (CCryptDlg::*handler)()) {
        connect(&Control<QAbstractButton>(*this, nId), &QAbstractButton::clicked, this, handler);
    };
    connectClick(IDC_ENCRYPT, &CCryptDlg::OnEncrypt);
    connectClick(IDC_DECRYPT, &CCryptDlg::OnDecrypt);
    connectClick(IDC_BROWSE_SOURCE, &CCryptDlg::OnBrowseSource);
    connectClick(IDC_BROWSE_DEST, &CCryptDlg::OnBrowseDest);
    connectClick(IDC_LINK, &CCryptDlg::OnLinkClicked);
    connectClick(IDC_ABOUT_LINK, &CCryptDlg::OnAboutClicked);
    connectClick(IDCANCEL, &CCryptDlg::OnCancel);
    // Typed, browsed, dropped or given at the start: every way ends in the field's text.
    connect(&Control<QLineEdit>(*this, IDC_SOURCE), &QLineEdit::textChanged, this, &CCryptDlg::OnSourceChanged);
    // The worker waits until the window has said that its job was stopped.
    connect(&m_jobRunner, &CJobRunner::jobEnded, this, &CCryptDlg::OnJobEnded, Qt::QueuedConnection);
    connect(&m_jobRunner, &CJobRunner::jobStopped, this, &CCryptDlg::OnJobStopped, Qt::BlockingQueuedConnection);
}

void CCryptDlg::OnInitDialog()
{
    UpdateData(false);
    m_jobRunner.ClearBusyFlag();
    SetDialogTexts();
    // Longer words than English's take a wider window, not cut captions.
    FitDialogToTexts(*this);
    setWindowIcon(m_hIcon);

    m_editSource.SubclassDlgItem(Control<QLineEdit>(*this, IDC_SOURCE));
    m_editDest.SubclassDlgItem(Control<QLineEdit>(*this, IDC_DEST));
    m_hintSource.Attach(Control<QLineEdit>(*this, IDC_SOURCE));
    m_hintDest.Attach(Control<QLineEdit>(*this, IDC_DEST));
    m_editSource.SetTakesSeveral(true);
    connect(&m_editSource, &CDropEdit::pathsDropped, this, &CCryptDlg::SetSources);
    CreateSourceButtons();

    OnSetCursor(this);
    for (const auto& [nId, pControl] : m_controls)
        OnSetCursor(pControl);
    // Pointer moves reach the application's filters even where no control
    // tracks the mouse.
    qApp->installEventFilter(this);
}

void CCryptDlg::SetDialogTexts()
{
    struct Caption {
        int nControlId;
        int nMessageId;
    };
    static constexpr Caption kCaptions[] = {
        {IDC_GROUP_SOURCE, MSG_SOURCE_GROUP},
        {IDC_GROUP_DEST, MSG_DEST_GROUP},
        {IDC_GROUP_KEY, MSG_KEY_GROUP},
        {IDC_LABEL_PASSWORD, MSG_PASSWORD_LABEL},
        {IDC_LABEL_TYPE, MSG_TYPE_LABEL},
        {IDC_BROWSE_SOURCE, MSG_BROWSE_SOURCE},
        {IDC_BROWSE_DEST, MSG_BROWSE_DEST},
        {IDC_RUN_AFTER, MSG_RUN_AFTER},
        {IDC_METHOD0, MSG_METHOD0},
        {IDC_METHOD1, MSG_METHOD1},
        {IDC_METHOD2, MSG_METHOD2},
        {IDC_ENCRYPT, MSG_ENCRYPT},
        {IDC_DECRYPT, MSG_DECRYPT},
        {IDCANCEL, MSG_CLOSE},
        {IDC_LINK, MSG_LINK},
        {IDC_ABOUT_LINK, MSG_ABOUT_LINK},
    };
    setWindowTitle(Message(MSG_TITLE));
    for (const Caption& caption : kCaptions)
        SetCaption(caption.nControlId, caption.nMessageId);
    SetBrowseToolTip(IDC_BROWSE_SOURCE);
    SetBrowseToolTip(IDC_BROWSE_DEST);
    SetCipherToolTips();
    GetDlgItem(IDC_PROGRESS)->setAccessibleName(Message(MSG_PROGRESS_NAME));
}

void CCryptDlg::SetCaption(int nId, int nMessageId)
{
    SetDlgItemText(nId, Message(nMessageId));
    // Which message a caption too long for its control came from.
    GetDlgItem(nId)->setProperty(kCaptionMessageProperty, nMessageId);
}

void CCryptDlg::SetBrowseToolTip(int nId)
{
    // The browse buttons show a picture, not their caption: the tooltip tells
    // what they do and which Alt key presses them.
    QWidget* pButton = GetDlgItem(nId);
    const QString strCaption = Control<QAbstractButton>(*this, nId).text();
    QString strTip = WithoutMnemonic(strCaption);
    int nTipMessage = pButton->property(kCaptionMessageProperty).toInt();
    if (const QKeySequence key = QKeySequence::mnemonic(strCaption); !key.isEmpty()) {
        strTip = QString::fromStdString(FormatMessageArgs<MSG_BROWSE_TOOLTIP>(
            strTip.toStdString(), key.toString(QKeySequence::NativeText).toStdString()));
        nTipMessage = MSG_BROWSE_TOOLTIP;
    }
    pButton->setToolTip(strTip);
    pButton->setProperty(kToolTipMessageProperty, nTipMessage);
}

void CCryptDlg::SetCipherToolTips()
{
    struct ToolTip {
        int nControlId;
        int nMessageId;
    };
    static constexpr ToolTip kToolTips[] = {
        {IDC_TYPE, MSG_TYPE_TOOLTIP},
        {IDC_METHOD0, MSG_METHOD0_TOOLTIP},
        {IDC_METHOD1, MSG_METHOD1_TOOLTIP},
        {IDC_METHOD2, MSG_METHOD2_TOOLTIP},
    };
    for (const ToolTip& tip : kToolTips) {
        GetDlgItem(tip.nControlId)->setToolTip(WrappingToolTip(Message(tip.nMessageId)));
        GetDlgItem(tip.nControlId)->setProperty(kToolTipMessageProperty, tip.nMessageId);
    }
}

void CCryptDlg::SetDlgItemText(int nId, const QString& strText)
{
    QWidget* pControl = GetDlgItem(nId);
    if (auto* pButton = qobject_cast<QAbstractButton*>(pControl))
        pButton->setText(strText);
    else if (auto* pGroup = qobject_cast<CBuddyGroupBox*>(pControl))
        pGroup->SetTitle(strText);
    else if (auto* pLabel = qobject_cast<QLabel*>(pControl))
        pLabel->setText(strText);
}

std::vector<QRadioButton*> CCryptDlg::MethodGroup() const
{
    return {&Control<QRadioButton>(*this, IDC_METHOD0), &Control<QRadioButton>(*this, IDC_METHOD1),
            &Control<QRadioButton>(*this, IDC_METHOD2)};
}

void CCryptDlg::DoDataExchange(CDataExchange& dx)
{
    // A batch's field says how many sources it holds: none of them is a path.
    if (!InBatchMode())
        DDX_Text(dx, Control<QLineEdit>(*this, IDC_SOURCE), m_settings.strSource);
    DDX_Text(dx, Control<QLineEdit>(*this, IDC_DEST), m_settings.strDest);
    DDX_Text(dx, Control<QLineEdit>(*this, IDC_PASSWORD), m_settings.strPassword);
    DDX_TypeList(dx, Control<QComboBox>(*this, IDC_TYPE), m_settings.type);
    DDX_Check(dx, Control<QCheckBox>(*this, IDC_RUN_AFTER), m_settings.bRunAfter);
    DDX_MethodRadio(dx, MethodGroup(), m_settings.method);
}

void CCryptDlg::UpdateData(bool bSaveAndValidate)
{
    CDataExchange dx(bSaveAndValidate);
    DoDataExchange(dx);
}

void CCryptDlg::PostCommand(int nId)
{
    QMetaObject::invokeMethod(
        this, [this, nId] { OnCommand(nId); }, Qt::QueuedConnection);
}

void CCryptDlg::OnCommand(int nId)
{
    switch (nId) {
    case ID_START_JOB: OnStartJob(); break;
    case ID_REFRESH_CONTROLS: OnRefreshControls(); break;
    default: break;
    }
}

void CCryptDlg::OnBrowseSource()
{
    UpdateData(true);
    // Several files chosen at once make a batch.
    const QStringList paths = QFileDialog::getOpenFileNames(this, Message(MSG_OPEN_SOURCE), QString(),
                                                            FileDialogFilter(LoadMessage(MSG_FILE_FILTER)));
    if (paths.isEmpty())
        return;
    SetSources(paths);
}

void CCryptDlg::OnBrowseDest()
{
    if (InBatchMode()) {
        OnBrowseDestFolder();
        return;
    }
    UpdateData(true);
    const QString strPath = QFileDialog::getSaveFileName(this, Message(MSG_SAVE_DEST), QString(),
                                                         FileDialogFilter(LoadMessage(MSG_FILE_FILTER)));
    if (strPath.isEmpty())
        return;
    m_settings.strDest = strPath.toStdString();
    RememberChosenDest();
    UpdateData(false);
}

void CCryptDlg::OnRefreshControls()
{
    UpdateData(false);
}

void CCryptDlg::reject()
{
    OnCancel();
}

void CCryptDlg::OnCancel()
{
    // Taking the busy flag in the same step as testing it keeps the window
    // open while a job runs, and keeps a worker that has not yet begun its job
    // from beginning it once the window has decided to go.
    if (m_jobRunner.TakeBusyFlag()) {
        AskToStopJob();
        return;
    }
    QDialog::reject();
}

void CCryptDlg::paintEvent(QPaintEvent* pEvent)
{
    QDialog::paintEvent(pEvent);
    const QRect rect = DecorationRect(*this);
    const int nSide = std::min(rect.width(), rect.height());
    // Drawn from the size that fits the screen's pixels, not scaled up.
    QPainter painter(this);
    painter.drawPixmap(rect.topLeft(), m_hIcon.pixmap(QSize(nSide, nSide), devicePixelRatioF()));
}

bool CCryptDlg::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (PreTranslateMessage(pWatched, pEvent))
        return true;
    return QDialog::eventFilter(pWatched, pEvent);
}

void CCryptDlg::SetUrlOpener(UrlOpener openUrl)
{
    m_openUrl = std::move(openUrl);
}

void CCryptDlg::OpenUrl(const QUrl& url, OpenResult onResult)
{
    m_openUrl(url, std::move(onResult));
}

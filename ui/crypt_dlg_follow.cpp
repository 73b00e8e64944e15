// The window follows the chosen source: most files that people decrypt were
// encrypted long ago, with settings nobody remembers, and their trailers record
// them. So the type list and the method buttons move there and Enter decrypts;
// and the destination, while the window chose it, takes the name the command
// line's batch would give. The password is never taken from there.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>

#include "files/file_layer.h"
#include "format/output_names.h"
#include "format/recorded_settings.h"
#include "format/trailer_lookup.h"
#include "res/dialog_102.h"
#include "res/message_ids.h"
#include "res/messages.h"
#include "ui/crypt_dlg.h"
#include "ui/settings_exchange.h"

using namespace dialog102;

void CCryptDlg::OnSourceChanged(const QString& strText)
{
    // Called for a new name only: the window loading the same text into the
    // field again leaves alone what the user chose after the file had set it.
    // A batch's count is no name: the batch has followed its first source.
    if (InBatchMode())
        return;
    const std::string strPath = strText.toStdString();
    // A regular file only, and only a few bytes at its end and its start: a name
    // being typed, a huge file or a FIFO never holds the window up.
    TrailerDetails details;
    const TrailerLookup outcome =
        strPath.empty() ? TrailerLookup::Missing : LookUpTrailer(PosixFileLayer(), strPath, details).outcome;
    const bool bRecognised = outcome == TrailerLookup::Recognised;
    const bool bFollow = bRecognised && RecordedSettingsUsable(details);
    if (bFollow)
        ShowRecordedSettings(details.type, details.method);
    SetDefaultStartButton(bFollow ? IDC_DECRYPT : IDC_ENCRYPT);
    // Only a file that a job could read is named after: not every name on the
    // way to it as it is typed.
    const bool bReadable = bRecognised || outcome == TrailerLookup::None;
    SuggestDestination(bReadable ? strPath : std::string(), !bRecognised);
}

void CCryptDlg::SetDefaultStartButton(int nId)
{
    // The dialog takes the default from every other button.
    qobject_cast<QPushButton*>(GetDlgItem(nId))->setDefault(true);
}

void CCryptDlg::SuggestDestination(const std::string& strSource, bool bEncrypting)
{
    auto& dest = *qobject_cast<QLineEdit*>(GetDlgItem(IDC_DEST));
    if (!dest.text().isEmpty() && dest.text() != m_strSuggestedDest)
        return;
    m_strSuggestedDest =
        strSource.empty() ? QString() : QString::fromStdString(DestinationBesideSource(strSource, bEncrypting));
    // Settings and field together, like the type and method above.
    m_settings.strDest = m_strSuggestedDest.toStdString();
    dest.setText(m_strSuggestedDest);
}

void CCryptDlg::ShowRecordedSettings(TypeIndex recordedType, Method method)
{
    auto& type = *qobject_cast<QComboBox*>(GetDlgItem(IDC_TYPE));
    const std::vector<QRadioButton*> methods = MethodGroup();
    const bool bMoves =
        type.currentIndex() != recordedType.nValue || !methods[static_cast<size_t>(MethodNumber(method))]->isChecked();
    // Settings and controls together, so that loading the settings into the
    // controls later shows the same. Only these two: this may run while the
    // window loads its other settings into their controls.
    m_settings.type = recordedType;
    m_settings.method = method;
    CDataExchange dx(false);
    DDX_TypeList(dx, type, m_settings.type);
    DDX_MethodRadio(dx, methods, m_settings.method);
    if (bMoves && isVisible())
        QToolTip::showText(type.mapToGlobal(QPoint(0, type.height())),
                           QString::fromStdString(LoadMessage(MSG_SETTINGS_FOLLOWED)), &type);
}

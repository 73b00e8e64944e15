// The type list and the method buttons follow the chosen source: most files
// that people decrypt were encrypted long ago, with settings nobody remembers,
// and their trailers record them. The password is never taken from there.
#include <QComboBox>
#include <QRadioButton>
#include <QToolTip>

#include "files/file_layer.h"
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
    const std::string strPath = strText.toStdString();
    if (strPath.empty())
        return;
    // A regular file only, and only a few bytes at its end and its start: a name
    // being typed, a huge file or a FIFO never holds the window up.
    TrailerDetails details;
    if (LookUpTrailer(PosixFileLayer(), strPath, details).outcome != TrailerLookup::Recognised ||
        !RecordedSettingsUsable(details))
        return;
    ShowRecordedSettings(details.type, details.method);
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

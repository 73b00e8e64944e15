// The two links: the web link (one probe of the address, then the address in
// the browser) and, under it, what the format protects.
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <string>
#include <utility>

#include "res/message_ids.h"
#include "res/messages.h"
#include "ui/crypt_dlg.h"
#include "ui/message_box.h"
#include "ui/url_probe.h"

namespace {

constexpr const char* kAgentName = "ZeltaWisp";
// The window stays responsive during the probe; the browser waits for it at
// most this long.
constexpr std::chrono::seconds kProbeTimeout(10);

}  // namespace

void CCryptDlg::OnLinkClicked()
{
    ProbeUrl(HomePageUrl(), kAgentName, [this](int) {
        const std::string strAddress = HomePageUrl();
        // Without a browser the address is shown, ready to be copied.
        OpenUrl(QUrl(QString::fromStdString(strAddress)), [this, strAddress](bool bOpened) {
            if (!bOpened)
                ShowSelectableMessageBox(this, MSG_NO_BROWSER, MessageIcon::Stop, strAddress);
        });
    });
}

// Where a user sees it without being nagged: only when asked.
void CCryptDlg::OnAboutClicked()
{
    ShowMessageBox(this, MSG_ABOUT_PROTECTION, MessageIcon::Exclamation, {});
}

void CCryptDlg::SetHomePageUrl(std::string strUrl)
{
    m_strHomePageUrl = std::move(strUrl);
}

// Decoded afresh for each use, like every text of the table.
std::string CCryptDlg::HomePageUrl() const
{
    return m_strHomePageUrl.empty() ? LoadMessage(MSG_HOME_PAGE) : m_strHomePageUrl;
}

void CCryptDlg::ProbeUrl(const std::string& strUrl, const std::string& strAgent, std::function<void(int)> onDone)
{
    CUrlProbe::Start(QString::fromStdString(strUrl), QByteArray::fromStdString(strAgent), kProbeTimeout, this,
                     std::move(onDone));
}

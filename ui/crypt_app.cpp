#include "ui/crypt_app.h"

#include <QGuiApplication>
#include <QNetworkProxyFactory>

#include "jobs/interrupt_cleanup.h"
#include "ui/crypt_dlg.h"

CCryptApp theApp;

CCryptApp::CCryptApp() = default;

CCryptApp::~CCryptApp() = default;

bool CCryptApp::InitInstance()
{
    // Ties the window to the installed desktop entry (its icon and name).
    QGuiApplication::setDesktopFileName(QStringLiteral("zeltacrypt"));
    // The web link's request goes through the proxy the user has set up.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    // Interrupted or terminated mid-job, the window ends by that signal as it would
    // have anyway, but leaves no partial output behind.
    InstallInterruptCleanup();

    CCryptDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return false;
}

#include "ui/crypt_app.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QNetworkProxyFactory>
#include <QStringList>

#include <cstdio>

#include "files/interrupt_cleanup.h"
#include "res/message_ids.h"
#include "res/messages.h"
#include "ui/crypt_dlg.h"
#include "ui/start_arguments.h"
#include "ui/window_language.h"

CCryptApp theApp;

CCryptApp::CCryptApp() = default;

CCryptApp::~CCryptApp() = default;

bool CCryptApp::InitInstance()
{
    // Ties the window to the installed desktop entry (its icon and name).
    QGuiApplication::setDesktopFileName(QStringLiteral("zeltacrypt"));
    // The web link's request goes through the proxy the user has set up.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    // Qt's own words and the window's direction in the messages' language.
    UseWindowLanguage();
    // Interrupted or terminated mid-job, the window ends by that signal as it would
    // have anyway, but leaves no partial output behind.
    InstallInterruptCleanup();

    RunMainDialog(QCoreApplication::arguments());
    return false;
}

void CCryptApp::RunMainDialog(const QStringList& arguments)
{
    StartPaths paths;
    QString strProblem;
    switch (ReadStartArguments(arguments, paths, strProblem)) {
    case StartRequest::Help:
    case StartRequest::Version:
        // main() has answered these before Qt started.
        m_nExitCode = 0;
        return;
    case StartRequest::WrongUsage:
        std::fputs(
            (FormatMessageArgs<MSG_WINDOW_PROBLEM_LINE>(strProblem.toStdString()) + "\n" + StartUsageText()).c_str(),
            stderr);
        m_nExitCode = 2;
        return;
    case StartRequest::Run: break;
    }

    CCryptDlg dlg;
    dlg.SetStartSources(paths.sources, paths.strDest.toStdString());
    if (paths.button != StartButton::Follow)
        dlg.ChooseStartButton(paths.button == StartButton::Encrypt ? Direction::Encrypt : Direction::Decrypt);
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    m_nExitCode = 0;
}

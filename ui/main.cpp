#include <QApplication>

#include "base/secret_guard.h"
#include "res/program_locale.h"
#include "ui/crypt_app.h"
#include "ui/start_arguments.h"

int main(int argc, char* argv[])
{
    GuardProcessSecrets();
    // --help and --version are answered on the terminal, in its codeset; the
    // window's texts go to Qt, which takes UTF-8.
    UseLocaleOfEnvironment(MessageCodeset::Terminal);
    if (AnswerHelpOrVersion(argc, argv))
        return 0;
    UseLocaleOfEnvironment(MessageCodeset::Utf8);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zeltacrypt"));
    // The dialog runs its own loop to the end inside InitInstance: nothing is left to run.
    theApp.InitInstance();
    return theApp.m_nExitCode;
}

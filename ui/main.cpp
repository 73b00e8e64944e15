#include <QApplication>

#include "base/secret_guard.h"
#include "ui/crypt_app.h"
#include "ui/start_arguments.h"

int main(int argc, char* argv[])
{
    GuardProcessSecrets();
    if (AnswerHelpOrVersion(argc, argv))
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zeltacrypt"));
    // The dialog runs its own loop to the end inside InitInstance: nothing is left to run.
    theApp.InitInstance();
    return theApp.m_nExitCode;
}

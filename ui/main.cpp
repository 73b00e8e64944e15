#include <QApplication>

#include "ui/crypt_app.h"
#include "ui/start_arguments.h"

int main(int argc, char* argv[])
{
    if (AnswerHelpOrVersion(argc, argv))
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zeltacrypt"));
    return theApp.InitInstance() ? QApplication::exec() : theApp.m_nExitCode;
}

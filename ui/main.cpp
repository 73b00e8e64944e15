#include <QApplication>

#include "jobs/secret_guard.h"
#include "ui/crypt_app.h"

int main(int argc, char* argv[])
{
    GuardProcessSecrets();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zeltacrypt"));
    return theApp.InitInstance() ? QApplication::exec() : 0;
}

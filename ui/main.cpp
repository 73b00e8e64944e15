#include <QApplication>

#include "ui/crypt_app.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zeltacrypt"));
    return theApp.InitInstance() ? QApplication::exec() : 0;
}

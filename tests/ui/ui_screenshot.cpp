// Writes a picture of the window in use to the path given: fields filled in,
// a job under way at 42 percent, the pointer on the source browse button.
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "res/messages.h"
#include "ui/crypt_dlg.h"
#include "ui_test_support.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    CCryptDlg dlg;
    dlg.show();
    if (!QTest::qWaitForWindowExposed(&dlg))
        return 1;
    FindControl<QLineEdit>(dlg, "sourceEdit")->setText(QStringLiteral("/home/ada/Documents/letters.odt"));
    FindControl<QLineEdit>(dlg, "destEdit")->setText(QStringLiteral("/home/ada/Documents/letters.odt.enc"));
    FindControl<QLineEdit>(dlg, "passwordEdit")->setText(QStringLiteral("correct horse"));
    FindControl<QRadioButton>(dlg, "method2Radio")->setChecked(true);
    dlg.SetProgress(42);
    QWidget* pBrowse = FindControl<QWidget>(dlg, "sourceBrowseButton");
    QCursor::setPos(pBrowse->mapToGlobal(pBrowse->rect().center()));
    QApplication::processEvents();
    return dlg.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}

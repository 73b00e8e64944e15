// Writes a picture of the window in use to the path given: fields filled in,
// a job under way at 42 percent, the pointer on the source browse button.
// --dark shows it under a dark palette; the screen's scale comes from
// QT_SCALE_FACTOR, and the picture has the screen's own pixels.
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <QTest>

#include "res/messages.h"
#include "ui/crypt_dlg.h"
#include "ui_test_support.h"

// Colours of a typical dark desktop theme.
static QPalette DarkPalette()
{
    QPalette palette;
    const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(70, 70, 70));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::Link, QColor(110, 170, 255));
    palette.setColor(QPalette::Light, QColor(90, 90, 90));
    palette.setColor(QPalette::Mid, QColor(60, 60, 60));
    palette.setColor(QPalette::Dark, QColor(30, 30, 30));
    return palette;
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const bool bDark = argc == 3 && QLatin1String(argv[1]) == QLatin1String("--dark");
    if (argc != 2 && !bDark) {
        fprintf(stderr, "usage: %s [--dark] OUTPUT.png\n", argv[0]);
        return 2;
    }
    if (bDark)
        QApplication::setPalette(DarkPalette());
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
    return dlg.grab().save(QString::fromLocal8Bit(argv[argc - 1])) ? 0 : 1;
}

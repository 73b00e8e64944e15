// Writes a picture of the window in use to the path given. Without an option:
// fields filled in, a job under way at 42 percent, the pointer on the source
// browse button; --dark shows that under a dark palette. --repeat, --replace
// and --tooltip show the window with the box that asks for the password again,
// the question before a destination that exists is replaced, and the tooltip of
// a method; --batch the window holding three sources, with the source field's
// tooltip that lists them. The screen's scale comes from QT_SCALE_FACTOR, and
// the picture has the screen's own pixels.
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "res/messages.h"
#include "ui/crypt_dlg.h"
#include "ui_test_support.h"

namespace {

// Colours of a typical dark desktop theme.
QPalette DarkPalette()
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

// The window with pTop (a box or a tooltip, a window of its own) drawn where
// it stands over it: the offscreen platform grabs one window at a time.
QImage WindowWith(QWidget& dlg, QWidget& top)
{
    const QRect rcWindow(dlg.mapToGlobal(QPoint(0, 0)), dlg.size());
    const QRect rcTop(top.mapToGlobal(QPoint(0, 0)), top.size());
    const QRect rcAll = rcWindow.united(rcTop);
    const QPixmap window = dlg.grab();
    const qreal dScale = window.devicePixelRatio();
    QImage picture((QSizeF(rcAll.size()) * dScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(dScale);
    picture.fill(dlg.palette().color(QPalette::Mid));
    QPainter painter(&picture);
    painter.drawPixmap(rcWindow.topLeft() - rcAll.topLeft(), window);
    const QRect rcTopInPicture = rcTop.translated(-rcAll.topLeft());
    painter.drawPixmap(rcTopInPicture.topLeft(), top.grab());
    // The edge a window manager would draw around it.
    painter.setPen(dlg.palette().color(QPalette::Dark));
    painter.drawRect(rcTopInPicture.adjusted(0, 0, -1, -1));
    return picture;
}

void FillWindow(QWidget& dlg, const QString& strSource, const QString& strDest)
{
    FindControl<QLineEdit>(dlg, "sourceEdit")->setText(strSource);
    FindControl<QLineEdit>(dlg, "destEdit")->setText(strDest);
    FindControl<QLineEdit>(dlg, "passwordEdit")->setText(QStringLiteral("correct horse"));
    FindControl<QRadioButton>(dlg, "method2Radio")->setChecked(true);
}

// Presses Encrypt on files that exist (in a folder of their own, named as a
// user's would be) and pictures what comes: the repeat box, typed into, or
// after it, when the destination exists, the Replace question.
bool PictureBeforeAJob(CCryptDlg& dlg, bool bReplace, const QString& strOutput)
{
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    if (!QFile(QStringLiteral("letters.odt")).open(QIODevice::WriteOnly))
        return false;
    if (bReplace && !QFile(QStringLiteral("letters.odt.enc")).open(QIODevice::WriteOnly))
        return false;
    // The destination follows the source by itself.
    FillWindow(dlg, QStringLiteral("letters.odt"), QStringLiteral("letters.odt.enc"));
    bool bSaved = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* pBox = QApplication::activeModalWidget();
        if (!pBox || !pBox->isVisible())
            return;
        auto* pRepeat = FindControl<QLineEdit>(*pBox, "repeatPasswordEdit");
        if (pRepeat && pRepeat->text().isEmpty())
            pRepeat->setText(bReplace ? QStringLiteral("correct horse") : QStringLiteral("correct h"));
        QApplication::processEvents();
        if (pRepeat && bReplace) {
            static_cast<QDialog*>(pBox)->accept();
            return;
        }
        bSaved = WindowWith(dlg, *pBox).save(strOutput);
        static_cast<QDialog*>(pBox)->reject();
    });
    poll.start(50);
    QTest::mouseClick(FindControl<QWidget>(dlg, "encryptButton"), Qt::LeftButton);
    return QTest::qWaitFor([&] { return bSaved; }, 10000);
}

bool PictureToolTip(CCryptDlg& dlg, const QString& strOutput)
{
    FillWindow(dlg, QStringLiteral("/home/ada/Documents/letters.odt"),
               QStringLiteral("/home/ada/Documents/letters.odt.enc"));
    QWidget* pMethod = FindControl<QWidget>(dlg, "method2Radio");
    const QPoint ptTip = pMethod->mapToGlobal(QPoint(pMethod->width() / 4, pMethod->height()));
    QCursor::setPos(ptTip);
    QToolTip::showText(ptTip, pMethod->toolTip(), pMethod);
    QApplication::processEvents();
    for (QWidget* pTop : QApplication::topLevelWidgets()) {
        if (pTop->inherits("QTipLabel") && pTop->isVisible())
            return WindowWith(dlg, *pTop).save(strOutput);
    }
    return false;
}

bool PictureBatch(CCryptDlg& dlg, const QString& strOutput)
{
    const QString strFolder = QStringLiteral("/home/ada/Documents/");
    dlg.SetSources({strFolder + QStringLiteral("letters.odt"), strFolder + QStringLiteral("taxes 2026.ods"),
                    strFolder + QStringLiteral("Photos")});
    FindControl<QLineEdit>(dlg, "passwordEdit")->setText(QStringLiteral("correct horse"));
    auto* pSource = FindControl<QLineEdit>(dlg, "sourceEdit");
    const QPoint ptTip = pSource->mapToGlobal(QPoint(pSource->width() / 3, pSource->height()));
    QCursor::setPos(ptTip);
    QToolTip::showText(ptTip, pSource->toolTip(), pSource);
    QApplication::processEvents();
    for (QWidget* pTop : QApplication::topLevelWidgets()) {
        if (pTop->inherits("QTipLabel") && pTop->isVisible())
            return WindowWith(dlg, *pTop).save(strOutput);
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString strOption = argc == 3 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QStringList options = {QStringLiteral("--dark"), QStringLiteral("--repeat"), QStringLiteral("--replace"),
                                 QStringLiteral("--tooltip"), QStringLiteral("--batch")};
    if (argc != 2 && !(argc == 3 && options.contains(strOption))) {
        fprintf(stderr, "usage: %s [--dark|--repeat|--replace|--tooltip|--batch] OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QString strOutput = QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[argc - 1]));
    if (strOption == QLatin1String("--dark"))
        QApplication::setPalette(DarkPalette());
    CCryptDlg dlg;
    dlg.show();
    if (!QTest::qWaitForWindowExposed(&dlg))
        return 1;
    if (strOption == QLatin1String("--repeat") || strOption == QLatin1String("--replace"))
        return PictureBeforeAJob(dlg, strOption == QLatin1String("--replace"), strOutput) ? 0 : 1;
    if (strOption == QLatin1String("--tooltip"))
        return PictureToolTip(dlg, strOutput) ? 0 : 1;
    if (strOption == QLatin1String("--batch"))
        return PictureBatch(dlg, strOutput) ? 0 : 1;
    FillWindow(dlg, QStringLiteral("/home/ada/Documents/letters.odt"),
               QStringLiteral("/home/ada/Documents/letters.odt.enc"));
    dlg.SetProgress(42);
    QWidget* pBrowse = FindControl<QWidget>(dlg, "sourceBrowseButton");
    QCursor::setPos(pBrowse->mapToGlobal(pBrowse->rect().center()));
    QApplication::processEvents();
    return dlg.grab().save(strOutput) ? 0 : 1;
}

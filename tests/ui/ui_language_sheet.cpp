// Writes the window's picture in each language the programs carry, English
// first, to FOLDER/languages/window-LL.png, and a contact sheet joining them
// to FOLDER/window-languages.png. The fields hold the same example in every
// language, a job under way at 42 percent.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QRadioButton>
#include <QTest>

#include <cstdio>

#include "res/message_translation.h"
#include "ui/crypt_dlg.h"
#include "ui/window_language.h"
#include "ui_test_support.h"

namespace {

// One language's result: the code, as used for the file name and the heading, and the window
// grabbed in it; a null image means the window never appeared.
struct Picture {
    QString strLanguage;
    QImage image;
};

void UseLanguage(const QString& strLanguage)
{
    // English passes an empty list of message languages; every other code passes a list holding
    // just that code.
    UseMessageLanguages(strLanguage == QLatin1String("en") ? std::vector<std::string>{}
                                                           : std::vector<std::string>{strLanguage.toStdString()},
                        "UTF-8");
    UseWindowLanguage();
}

QImage PictureOfWindow()
{
    // The dialog is built after UseLanguage, so it is created while the chosen language is in use.
    CCryptDlg dlg;
    dlg.show();
    // A null image here makes main stop with exit code 1.
    if (!QTest::qWaitForWindowExposed(&dlg))
        return {};
    FindControl<QLineEdit>(dlg, "sourceEdit")->setText(QStringLiteral("/home/ada/Documents/letters.odt"));
    FindControl<QLineEdit>(dlg, "destEdit")->setText(QStringLiteral("/home/ada/Documents/letters.odt.enc"));
    FindControl<QLineEdit>(dlg, "passwordEdit")->setText(QStringLiteral("correct horse"));
    FindControl<QRadioButton>(dlg, "method2Radio")->setChecked(true);
    dlg.SetProgress(42);
    // Pending paints for the new texts and progress run before the grab.
    QApplication::processEvents();
    return dlg.grab().toImage();
}

// The language's code, and its name in its own words (the code first, so that
// a right-to-left name does not turn the line around).
QString Heading(const QString& strLanguage)
{
    const QString strName =
        strLanguage == QLatin1String("en") ? QStringLiteral("English") : QLocale(strLanguage).nativeLanguageName();
    return QStringLiteral("%1: %2").arg(strLanguage, strName);
}

QImage ContactSheet(const std::vector<Picture>& pictures, const QPalette& palette)
{
    // Worked example: 4 pictures, the largest 500x400, font height 14. nHeading is 20, the cell is
    // 516x436, nRows is (4+2)/3 = 2, and the sheet is 3*516+16 = 1564 wide by 2*436+16 = 888 high.
    constexpr int kColumns = 3;
    constexpr int kGap = 16;
    const int nHeading = QFontMetrics(QApplication::font()).height() + 6;
    QSize cell;
    for (const Picture& picture : pictures)
        cell = cell.expandedTo(picture.image.size());
    cell += QSize(kGap, kGap + nHeading);
    // Rounds up, so a partly filled last row still gets its space.
    const int nRows = (static_cast<int>(pictures.size()) + kColumns - 1) / kColumns;
    QImage sheet(QSize(kColumns * cell.width() + kGap, nRows * cell.height() + kGap), QImage::Format_RGB32);
    sheet.fill(palette.color(QPalette::Mid));
    QPainter painter(&sheet);
    painter.setPen(palette.color(QPalette::WindowText));
    for (size_t i = 0; i < pictures.size(); ++i) {
        // Picture i goes to column i%3 and row i/3; for example, i=4 lands at (16+516, 16+436) =
        // (532, 452), with the heading strip on top and the picture below it.
        const QPoint origin(kGap + static_cast<int>(i % kColumns) * cell.width(),
                            kGap + static_cast<int>(i / kColumns) * cell.height());
        painter.drawText(QRect(origin, QSize(cell.width() - kGap, nHeading)), Qt::AlignLeft | Qt::AlignVCenter,
                         Heading(pictures[i].strLanguage));
        painter.drawImage(origin + QPoint(0, nHeading), pictures[i].image);
    }
    return sheet;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath also creates FOLDER itself when needed; failure ends the run with 1.
    if (!folder.mkpath(QStringLiteral("languages")))
        return 1;
    QStringList languages{QStringLiteral("en")};
    // English comes first, then each carried language in the order CarriedMessageLanguages returns
    // them.
    for (const std::string& strLanguage : CarriedMessageLanguages())
        languages << QString::fromStdString(strLanguage);

    std::vector<Picture> pictures;
    for (const QString& strLanguage : languages) {
        UseLanguage(strLanguage);
        Picture picture{strLanguage, PictureOfWindow()};
        const QString strPath = folder.filePath(QStringLiteral("languages/window-%1.png").arg(strLanguage));
        // A window that did not show, or a file that could not be saved, ends the run with 1
        // before the contact sheet is drawn.
        if (picture.image.isNull() || !picture.image.save(strPath))
            return 1;
        pictures.push_back(std::move(picture));
    }
    UseLanguage(QStringLiteral("en"));
    // The exit code is 0 only when the contact sheet is saved.
    return ContactSheet(pictures, QApplication::palette()).save(folder.filePath(QStringLiteral("window-languages.png")))
               ? 0
               : 1;
}

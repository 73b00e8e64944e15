// The window in every language the programs carry: each caption and tooltip
// fits where it is shown (run at scale 1 and, as ui.tst_languages_scale2, at
// scale 2), each caption marks its own Alt key, Qt's own words follow the
// language, and a right-to-left language mirrors the window. Each language's
// measured texts are printed, so that a translator sees which text is too long.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <map>

#include "res/dialog_102.h"
#include "res/message_store.h"
#include "res/message_translation.h"
#include "ui/crypt_dlg.h"
#include "ui/dialog_builder.h"
#include "ui/dialog_fit.h"
#include "ui/owner_draw_button.h"
#include "ui/window_language.h"
#include "ui_test_support.h"

namespace {

void UseLanguage(const QString& strLanguage)
{
    // English passes an empty language list rather than "en", and every other language passes just
    // its own code, with UTF-8 as the encoding argument; the window is switched only after the
    // message languages are set.
    UseMessageLanguages(strLanguage == QLatin1String("en") ? std::vector<std::string>{}
                                                           : std::vector<std::string>{strLanguage.toStdString()},
                        "UTF-8");
    UseWindowLanguage();
}

// The message's name, as the catalogues' msgctxt gives it to translators.
QString MessageName(int nId)
{
    // Linear search that reads kEncodedMessages and kMessageNames as parallel tables, so index i
    // in one must be the same message in the other; an id missing from the table yields "(no
    // message)".
    for (size_t i = 0; i < kEncodedMessageCount; ++i) {
        if (kEncodedMessages[i].nId == nId)
            return QString::fromLatin1(kMessageNames[i]);
    }
    return QStringLiteral("(no message)");
}

QString Describe(const MeasuredText& text)
{
    // The four-argument arg fills %1 to %4 at once, and each later arg fills the lowest
    // placeholder still left, so %5 to %8 take the two sizes in order, e.g. "X on encryptButton
    // \"Go\": needs 120 x 20, has 100 x 20".
    return QStringLiteral("%1 on %2%3 \"%4\": needs %5 x %6, has %7 x %8")
        .arg(MessageName(text.nMessageId), text.strControl, text.bToolTip ? QStringLiteral(" (tooltip)") : QString(),
             text.strText)
        .arg(text.needed.width())
        .arg(text.needed.height())
        .arg(text.room.width())
        .arg(text.room.height());
}

// The captions of the controls made from the template, by object name.
std::map<QString, QString> Captions(const QWidget& dlg)
{
    std::map<QString, QString> captions;
    // Only buttons, group boxes and labels get an entry, so fields such as line edits are skipped;
    // the map is keyed by object name, so iteration follows name order, not template order.
    for (const dialog102::ControlTemplate& control : dialog102::kControls) {
        const auto* pControl = FindControl<QWidget>(dlg, control.pszObjectName);
        if (const auto* pButton = qobject_cast<const QAbstractButton*>(pControl))
            captions[pControl->objectName()] = pButton->text();
        else if (const auto* pGroup = qobject_cast<const QGroupBox*>(pControl))
            captions[pControl->objectName()] = pGroup->title();
        else if (const auto* pLabel = qobject_cast<const QLabel*>(pControl))
            captions[pControl->objectName()] = pLabel->text();
    }
    return captions;
}

// Every caption made longer as a language's would be: strMore after each, or
// when empty, the caption again (a pseudo-language twice as long as English).
void LengthenCaptions(QWidget& dlg, const QString& strMore)
{
    // Captions are read into a map before any text changes, so setting a longer caption cannot
    // disturb the loop. With an empty strMore, "&Encrypt" becomes "&Encrypt Encrypt": the copy
    // loses its ampersand so the caption still marks only one Alt key.
    for (const auto& [strName, strCaption] : Captions(dlg)) {
        const QString strLonger = strCaption + QLatin1Char(' ') +
                                  (strMore.isEmpty() ? QString(strCaption).remove(QLatin1Char('&')) : strMore);
        // The same three control kinds as in Captions, so each name found there has a matching
        // setter here.
        auto* pControl = dlg.findChild<QWidget*>(strName);
        if (auto* pButton = qobject_cast<QAbstractButton*>(pControl))
            pButton->setText(strLonger);
        else if (auto* pGroup = qobject_cast<QGroupBox*>(pControl))
            pGroup->setTitle(strLonger);
        else if (auto* pLabel = qobject_cast<QLabel*>(pControl))
            pLabel->setText(strLonger);
    }
}

QRect GeometryOf(const QWidget& dlg, const char* pszName)
{
    return FindControl<QWidget>(dlg, pszName)->geometry();
}

}  // namespace

class TestLanguages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function and data row, so a language set by one test never leaks into
    // the next; englishKeepsTheTemplatesSize depends on this because it sets no language itself.
    void cleanup() { UseLanguage(QStringLiteral("en")); }

    void everyTextFitsAndEveryAltKeyIsItsOwn_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("batch");
        // English comes first, then each carried language, and each gets a single-file row and a
        // batch row, e.g. "ja" and "ja batch".
        std::vector<std::string> languages = {"en"};
        for (const std::string& strLanguage : CarriedMessageLanguages())
            languages.push_back(strLanguage);
        // A batch puts captions of its own in the group titles and the
        // destination's button: they must fit the same window.
        for (const std::string& strLanguage : languages) {
            QTest::newRow(strLanguage.c_str()) << QString::fromStdString(strLanguage) << false;
            QTest::newRow((strLanguage + " batch").c_str()) << QString::fromStdString(strLanguage) << true;
        }
    }
    void everyTextFitsAndEveryAltKeyIsItsOwn()
    {
        QFETCH(QString, language);
        QFETCH(bool, batch);
        UseLanguage(language);
        CCryptDlg dlg;
        // The window is shown and exposed before it is measured, so its screen and device pixel
        // ratio are the real ones used in the failure message.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTemporaryDir folder;
        if (batch) {
            // Two sources put the window in batch mode; the temporary folder only supplies paths
            // and is removed when the test returns.
            dlg.SetSources({folder.path() + QStringLiteral("/a"), folder.path() + QStringLiteral("/b")});
            QVERIFY(dlg.InBatchMode());
        }

        QStringList cut;
        // Every text is printed, and "CUT " is padded to line up with "fits"; cut texts are
        // gathered so that one failure lists all of them rather than just the first.
        for (const MeasuredText& text : MeasureDialogTexts(dlg)) {
            qInfo().noquote() << language << (text.Fits() ? "fits" : "CUT ") << Describe(text);
            if (!text.Fits())
                cut << Describe(text);
        }
        if (!cut.isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 at scale %2 (window %3 x %4, screen %5 x %6), too long:\n  %7")
                                 .arg(language)
                                 .arg(dlg.devicePixelRatioF())
                                 .arg(dlg.width())
                                 .arg(dlg.height())
                                 .arg(dlg.screen()->availableGeometry().width())
                                 .arg(dlg.screen()->availableGeometry().height())
                                 .arg(cut.join(QStringLiteral("\n  ")))));

        // Maps each Alt key to the first control that marks it; on a duplicate, emplace returns
        // the existing entry, so the message can name both controls.
        std::map<QKeySequence, QString> owners;
        for (const auto& [strName, strCaption] : Captions(dlg)) {
            // QKeySequence::mnemonic gives the Alt sequence of the letter after an ampersand, or
            // an empty sequence when the caption marks none, and those captions are skipped.
            const QKeySequence key = QKeySequence::mnemonic(strCaption);
            if (key.isEmpty())
                continue;
            const auto [it, bNew] = owners.emplace(key, strName);
            QVERIFY2(
                bNew,
                qPrintable(
                    QStringLiteral("%1: %2 and %3 both mark %4").arg(language, it->second, strName, key.toString())));
        }
    }

    void englishKeepsTheTemplatesSize()
    {
        CCryptDlg dlg;
        const DialogLayout layout = LayoutOf(dlg);
        QCOMPARE(layout.dScaleX, 1.0);
        QCOMPARE(layout.dScaleY, 1.0);
        QVERIFY(!layout.bMirrored);
        // With no scaling, the window is exactly the template's dialog rectangle converted through
        // the dialog base units of its font.
        QCOMPARE(dlg.size(), MapDialogRect(dialog102::kDialogRect, BaseUnitsOf(dlg.font())).size());
    }

    // Before the translations come: captions twice as long, and words of the
    // scripts whose fonts are taller than Latin ones.
    void longerCaptionsWidenTheWindowInProportion_data()
    {
        QTest::addColumn<QString>("more");
        // An empty string selects the doubling mode of LengthenCaptions.
        QTest::newRow("twice as long") << QString();
        QTest::newRow("Thai") << QStringLiteral("ไฟล์ต้นฉบับที่เข้ารหัสแล้ว");
        QTest::newRow("Japanese") << QStringLiteral("暗号化されたファイル");
        QTest::newRow("Arabic") << QStringLiteral("الملف المصدر المشفّر");
        QTest::newRow("Hebrew") << QStringLiteral("קובץ המקור המוצפן");
    }
    void longerCaptionsWidenTheWindowInProportion()
    {
        QFETCH(QString, more);
        CCryptDlg dlg;
        // The size and source field are recorded before lengthening; LengthenCaptions only changes
        // texts, and FitDialogToTexts is what resizes the window.
        const QSize english = dlg.size();
        const QRect rcSource = GeometryOf(dlg, "sourceEdit");
        LengthenCaptions(dlg, more);
        FitDialogToTexts(dlg);
        for (const MeasuredText& text : MeasureDialogTexts(dlg))
            QVERIFY2(text.Fits(), qPrintable(Describe(text)));
        QVERIFY(dlg.width() > english.width());
        QVERIFY(dlg.height() >= english.height());
        // Doubled Latin captions must widen the window only; the other scripts may also raise it
        // because their fonts are taller.
        if (more.isEmpty())
            QCOMPARE(dlg.height(), english.height());
        // Every control stretched alike: the field keeps its share of the width.
        const QRect rcWider = GeometryOf(dlg, "sourceEdit");
        // Cross-multiplied share check: |w'·E − w·D| ≤ D means the field's share of the width
        // moves by at most 1/E. With E=400, D=600 and w=200, w' must lie between 299 and 301.
        QVERIFY(qAbs(rcWider.width() * english.width() - rcSource.width() * dlg.width()) <= dlg.width());
        QVERIFY(qAbs(rcWider.left() * english.width() - rcSource.left() * dlg.width()) <= dlg.width());
    }

    void tallerTextHeightensTheWindow()
    {
        CCryptDlg dlg;
        const QSize english = dlg.size();
        auto* pLabel = FindControl<QLabel>(dlg, "passwordLabel");
        QFont font = pLabel->font();
        // Enlarging one label's font by 1.6 makes its text taller without any change to the
        // captions.
        font.setPointSizeF(font.pointSizeF() * 1.6);
        pLabel->setFont(font);
        FitDialogToTexts(dlg);
        for (const MeasuredText& text : MeasureDialogTexts(dlg))
            QVERIFY2(text.Fits(), qPrintable(Describe(text)));
        QVERIFY(dlg.height() > english.height());
    }

    void captionsTooLongForTheScreenAreReported()
    {
        CCryptDlg dlg;
        // Four hundred W's are wider than any screen, so fitting must stop at the available width
        // and leave the button reported as cut instead of growing past the screen.
        FindControl<QAbstractButton>(dlg, "encryptButton")->setText(QString(400, QLatin1Char('W')));
        FitDialogToTexts(dlg);
        QVERIFY(dlg.width() <= dlg.screen()->availableGeometry().width());
        bool bCutReported = false;
        for (const MeasuredText& text : MeasureDialogTexts(dlg))
            bCutReported |= text.strControl == QLatin1String("encryptButton") && !text.Fits();
        QVERIFY(bCutReported);
    }

    void qtsOwnWordsFollowTheLanguage()
    {
        UseLanguage(QStringLiteral("ja"));
        QCOMPARE(WindowLanguage(), QStringLiteral("ja"));
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        const QString strYes = box.button(QMessageBox::Yes)->text();
        // Without Qt's Japanese translation the button keeps the English "&Yes", so the test is
        // skipped rather than failed.
        if (strYes == QLatin1String("&Yes"))
            QSKIP("Qt's translations (qt6-translations-l10n) are not installed");
        QVERIFY2(strYes.contains(QStringLiteral("はい")), qPrintable(strYes));
        // Qt's own file dialog (where the desktop offers none of its own).
        QFileDialog files;
        // Forces Qt's widget-based dialog so that its "fileNameLabel" child exists to be checked.
        files.setOption(QFileDialog::DontUseNativeDialog);
        const auto* pNameLabel = files.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
        QVERIFY(pNameLabel);
        QVERIFY2(pNameLabel->text().contains(QStringLiteral("ファイル")), qPrintable(pNameLabel->text()));
        UseLanguage(QStringLiteral("en"));
        // QTRY_COMPARE retries while processing events, so the box that already exists must
        // retranslate itself back to English within the timeout.
        QTRY_COMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
    }

    void rightToLeftMirrorsTheWindowButNotPathsOrPasswords_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("he") << QStringLiteral("he");
        QTest::newRow("ar") << QStringLiteral("ar");
    }
    void rightToLeftMirrorsTheWindowButNotPathsOrPasswords()
    {
        QFETCH(QString, language);
        UseLanguage(language);
        CCryptDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.layoutDirection(), Qt::RightToLeft);
        QVERIFY(LayoutOf(dlg).bMirrored);

        // The source field and its browse button: the button on the field's
        // left, each exactly where the unmirrored window has it, reflected.
        const QRect rcEdit = GeometryOf(dlg, "sourceEdit");
        const QRect rcBrowse = GeometryOf(dlg, "sourceBrowseButton");
        // Mirrored, the browse button lies wholly to the left of its field.
        QVERIFY(rcBrowse.right() < rcEdit.left());
        // The same layout is applied unmirrored to get the left-to-right positions; the mirrored
        // left must be width − (left + width), e.g. window 500, field at 20 and 300 wide gives
        // 180. QRect::right() is one pixel short of left + width, so it is not used.
        DialogLayout unmirrored = LayoutOf(dlg);
        unmirrored.bMirrored = false;
        LayOutDialogControls(dlg, unmirrored);
        const QRect rcEditLtr = GeometryOf(dlg, "sourceEdit");
        const QRect rcBrowseLtr = GeometryOf(dlg, "sourceBrowseButton");
        QCOMPARE(rcEdit.left(), dlg.width() - (rcEditLtr.left() + rcEditLtr.width()));
        QCOMPARE(rcBrowse.left(), dlg.width() - (rcBrowseLtr.left() + rcBrowseLtr.width()));
        QCOMPARE(rcEdit.top(), rcEditLtr.top());
        // Mirroring is restored so the later checks see the window as a right-to-left user would.
        unmirrored.bMirrored = true;
        LayOutDialogControls(dlg, unmirrored);

        // Paths and passwords keep left-to-right direction, while the buttons follow the window.
        for (const char* pszField : {"sourceEdit", "destEdit", "passwordEdit"})
            QCOMPARE(FindControl<QLineEdit>(dlg, pszField)->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(FindControl<QWidget>(dlg, "encryptButton")->layoutDirection(), Qt::RightToLeft);

        // The bar fills from the right: at a quarter, its left half (inside
        // the frame) is still white and its right quarter is not.
        dlg.SetProgress(25);
        auto* pBar = FindControl<QWidget>(dlg, "progressBar");
        // RGB32 makes white exactly 0xFFFFFFFF, so any other pixel on the middle row counts as
        // filled.
        const QImage bar = pBar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // One logical pixel of frame is skipped at each end in device pixels: one at scale 1, two
        // at scale 2. At width 200 the left scan covers x 1 to 99 and the right scan x 150 to 198.
        const int nFrame = qRound(bar.devicePixelRatio());
        const int y = bar.height() / 2;
        int nFilledLeft = 0;
        int nFilledRight = 0;
        for (int x = nFrame; x < bar.width() / 2; ++x)
            nFilledLeft += bar.pixel(x, y) != 0xFFFFFFFFu;
        for (int x = bar.width() * 3 / 4; x < bar.width() - nFrame; ++x)
            nFilledRight += bar.pixel(x, y) != 0xFFFFFFFFu;
        QCOMPARE(nFilledLeft, 0);
        QVERIFY(nFilledRight > 0);
    }
};

// QTEST_MAIN makes the QApplication and runs the slots in order; the moc file is included because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestLanguages)
#include "tst_languages.moc"

// The owner-drawn controls, checked pixel by pixel on grabbed images.
#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QTest>

#include "ui/crypt_dlg.h"
#include "ui/owner_draw.h"
#include "ui/resources.h"
#include "ui_test_support.h"

namespace {

// Colours no theme uses, so that each pixel says who painted it. The face is
// the window's colour; the button colour differs from it, as under a dark
// palette, and must show nowhere.
const QColor kFace(10, 20, 30);
const QColor kButton(100, 100, 100);
const QColor kLink(200, 0, 0);
const QColor kFrame(0, 0, 255);
constexpr QRgb kWhite = 0xFFFFFFFF;

QImage Grab(QWidget* pWidget)
{
    // Converting to RGB32 makes every pixel an opaque 0xFFrrggbb value whatever format the grab
    // came in, so the tests can compare pixels exactly against the colour constants and kWhite.
    return pWidget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What a folder picture looks like on the button: key colour replaced.
QRgb ShownPicturePixel(const QImage& picture, int x, int y)
{
    const QRgb pixel = picture.pixel(x, y);
    // Only the RGB bits are compared, with alpha ignored, so a key-coloured pixel of any alpha
    // becomes the window face kFace; every other pixel is expected on screen unchanged.
    return (pixel & RGB_MASK) == (kPictureKeyColour & RGB_MASK) ? kFace.rgb() : pixel;
}

}  // namespace

class TestOwnerDraw : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Each test function gets a new dialog with this palette, and cleanup deletes it, so hover
        // state and progress never carry over from one test to the next.
        m_pDlg = new CCryptDlg;
        QPalette palette = m_pDlg->palette();
        palette.setColor(QPalette::Window, kFace);
        palette.setColor(QPalette::Button, kButton);
        palette.setColor(QPalette::Link, kLink);
        // WindowText is the colour the progress bar's frame lines are expected in, so kFrame
        // doubles as the frame colour in the bar tests.
        palette.setColor(QPalette::WindowText, kFrame);
        m_pDlg->setPalette(palette);
        m_pDlg->show();
        // Grabs made before the window is exposed could show an unpainted widget, so every test
        // waits for this first.
        QVERIFY(QTest::qWaitForWindowExposed(m_pDlg));
    }
    void cleanup() { delete m_pDlg; }

    // fill is the last interior column painted; the interior starts at x = 1 and is width - 2
    // wide. 300 px leaves 298, and 1 percent of 298 is 2.98, rounded to 3; 52 px leaves 50, and 1
    // percent is 0.5, which rounds up to 1; 800 px leaves 798 columns, more than the picture's
    // 736, so the picture repeats.
    void progressFillsItsShareOfTheInterior_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("fill");
        QTest::newRow("300 px at 1 percent") << 300 << 1 << 3;
        QTest::newRow("300 px at 50 percent") << 300 << 50 << 149;
        QTest::newRow("300 px at 100 percent: whole interior") << 300 << 100 << 298;
        QTest::newRow("half a pixel rounds up") << 52 << 1 << 1;
        QTest::newRow("wider than the picture") << 800 << 100 << 798;
    }
    void progressFillsItsShareOfTheInterior()
    {
        QFETCH(int, width);
        QFETCH(int, percent);
        QFETCH(int, fill);
        const int nHeight = 15;  // the picture lies at y = 1, between the frame lines
        const QImage picture = LoadBitmap(200);
        // The bar height of 15 below is this picture's 13 rows plus the two frame rows.
        QCOMPARE(picture.size(), QSize(736, 13));

        const QImage image = PaintedBar(width, nHeight, percent);
        // The top and bottom rows are frame across the whole width, whatever the percent.
        for (int y : {0, nHeight - 1}) {
            for (int x = 0; x < width; ++x)
                QCOMPARE(QColor(image.pixel(x, y)), kFrame);
        }
        for (int y = 1; y < nHeight - 1; ++y) {
            QCOMPARE(QColor(image.pixel(0, y)), kFrame);
            QCOMPARE(QColor(image.pixel(width - 1, y)), kFrame);
            for (int x = 1; x < width - 1; ++x) {
                // Interior column x shows picture column x - 1, wrapping every picture.width()
                // columns, so at 800 px column 737 shows picture column 0 again; row y shows
                // picture row y - 1; columns past fill must be white.
                const QRgb expected = x <= fill ? picture.pixel((x - 1) % picture.width(), y - 1) : kWhite;
                // QFAIL names only the first mismatching pixel, instead of one failure report for
                // every bad pixel of a 300 by 13 interior.
                if (image.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
            }
        }
    }

    void progressWithoutFillPaintsNothing_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("percent");
        QTest::newRow("0 percent") << 300 << 0;
        // 51 px leaves an interior of 49 columns, and 1 percent of 49 is 0.49, which rounds to no
        // column at all.
        QTest::newRow("less than half a pixel") << 51 << 1;
    }
    void progressWithoutFillPaintsNothing()
    {
        QFETCH(int, width);
        QFETCH(int, percent);
        // With nothing to fill, the whole bar, frame included, must show only the window face.
        const QImage image = PaintedBar(width, 15, percent);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(QColor(image.pixel(x, y)), kFace);
        }
    }

    // Too low for the picture's 13 rows: at 12 it starts at the top and loses
    // its last row; at 11 and below it is squeezed between the frame lines.
    void lowProgressBars()
    {
        const QImage picture = LoadBitmap(200);
        // At height 12 there is no frame row at the top: bar row y shows picture row y, read at x
        // = 2, which maps to picture column 1.
        const QImage twelve = PaintedBar(300, 12, 100);
        for (int y = 0; y < 12; ++y)
            QCOMPARE(twelve.pixel(2, y), picture.pixel(1, y));

        const QImage eleven = PaintedBar(300, 11, 100);
        QCOMPARE(QColor(eleven.pixel(2, 0)), kFrame);
        QCOMPARE(QColor(eleven.pixel(2, 10)), kFrame);
        for (int y = 1; y < 10; ++y) {
            QVERIFY(QColor(eleven.pixel(2, y)) != kFrame);
            // Only the last interior row, y = 9, may be white; every other interior row must show
            // picture content.
            QVERIFY(eleven.pixel(2, y) != kWhite || y == 9);
        }
        // At height 11 the first interior row still starts with the picture's first row.
        QCOMPARE(eleven.pixel(2, 1), picture.pixel(1, 0));
    }

    void browseButtonsShowTheClosedFolderAtRest()
    {
        // Picture 201 is what a button shows at rest, and 202 what it shows while the pointer is
        // over it.
        CheckFolder("sourceBrowseButton", 201);
        CheckFolder("destBrowseButton", 201);
    }

    void browseButtonOpensWhileThePointerIsOverIt()
    {
        // A real display reports the pointer's move a moment later.
        PointAt("sourceBrowseButton");
        // QTRY_VERIFY polls FolderShown until the hover picture appears or the timeout ends.
        QTRY_VERIFY(FolderShown("sourceBrowseButton", 202));
        CheckFolder("sourceBrowseButton", 202);
        CheckFolder("destBrowseButton", 201);
        PointAt("destBrowseButton");
        QTRY_VERIFY(FolderShown("destBrowseButton", 202));
        CheckFolder("sourceBrowseButton", 201);
        CheckFolder("destBrowseButton", 202);
        // Pointing at the password field takes the pointer off both buttons, so the destination
        // button must go back to picture 201.
        PointAt("passwordEdit");
        QTRY_VERIFY(FolderShown("destBrowseButton", 201));
    }

    void onlyTheExactKeyColourLetsTheFaceThrough()
    {
        QImage picture(4, 1, QImage::Format_RGB32);
        // The test expects only the first of these four pixels to be replaced by the face; each of
        // the other three differs from it by one in a single channel and must show unchanged.
        const QRgb neighbours[] = {qRgb(192, 192, 192), qRgb(192, 192, 191), qRgb(191, 192, 192), qRgb(192, 193, 192)};
        for (int x = 0; x < 4; ++x)
            picture.setPixel(x, 0, neighbours[x]);
        // The 4 by 1 picture is centred on the 8 by 5 button: left (8 - 4) / 2 = 2, top (5 - 1) /
        // 2 = 2, so picture pixel x lands at (2 + x, 2).
        QImage button(8, 5, QImage::Format_RGB32);
        button.fill(kFace);  // what the button stands on
        {
            QPainter painter(&button);
            DrawBrowseButton(painter, button.rect(), picture);
        }
        // A corner outside the picture keeps the fill, so the button paints no background of its
        // own.
        QCOMPARE(QColor(button.pixel(0, 0)), kFace);
        QCOMPARE(QColor(button.pixel(2, 2)), kFace);
        for (int x = 1; x < 4; ++x)
            QCOMPARE(button.pixel(2 + x, 2), neighbours[x]);
    }

    void linkIsUnderlinedInTheLinkColour()
    {
        auto* pLink = FindControl<QAbstractButton>(*m_pDlg, "linkButton");
        QVERIFY(!pLink->text().isEmpty());
        const QImage image = Grab(pLink);
        QCOMPARE(QColor(image.pixel(0, 0)), kFace);
        QCOMPARE(QColor(image.pixel(image.width() - 1, image.height() - 1)), kFace);

        // The underline: the longest run of link-coloured pixels on one row.
        int nLongestRun = 0;
        int nRunLeft = 0;
        for (int y = 0; y < image.height(); ++y) {
            int nRun = 0;
            for (int x = 0; x < image.width(); ++x) {
                // The run restarts at every pixel not in the link colour; nRun is reset at the
                // start of each row, so no run spans two rows.
                nRun = QColor(image.pixel(x, y)) == kLink ? nRun + 1 : 0;
                if (nRun > nLongestRun) {
                    nLongestRun = nRun;
                    // The run's first column: a 40-pixel run that ends at x = 50 starts at 11.
                    nRunLeft = x - nRun + 1;
                }
            }
        }
        const int nTextWidth = QFontMetrics(m_pDlg->font()).horizontalAdvance(pLink->text());
        // The underline must span at least 90 percent of the caption's advance width in the dialog
        // font; integer maths, so a 101-pixel text needs 90 pixels.
        QVERIFY2(nLongestRun >= nTextWidth * 9 / 10, qPrintable(QString::number(nLongestRun)));
        // Centred across.
        const int nRight = image.width() - (nRunLeft + nLongestRun);
        QVERIFY2(qAbs(nRunLeft - nRight) <= 2, qPrintable(QStringLiteral("%1 %2").arg(nRunLeft).arg(nRight)));
    }

    // Under any palette the browse buttons and the link stand on what is
    // behind them (a group frame's tinted inside, the window's face), with no
    // patch of the button colour around them.
    void ownerDrawnControlsShowNoPatch()
    {
        const QImage dialog = Grab(m_pDlg);
        for (const char* pszName : {"sourceBrowseButton", "destBrowseButton", "linkButton"}) {
            const QRect rect = FindControl<QWidget>(*m_pDlg, pszName)->geometry();
            // QRect::right() and bottom() are inclusive, so these three points are the control's
            // own corner pixels.
            for (const QPoint& ptInside : {rect.topLeft(), rect.bottomLeft(), rect.topRight()}) {
                // Left corners are compared with the pixel one to their left, and the top-right
                // corner with the pixel one to its right, each just outside the control.
                const QPoint ptOutside = ptInside + QPoint(ptInside.x() == rect.left() ? -1 : 1, 0);
                QVERIFY2(dialog.pixel(ptInside) == dialog.pixel(ptOutside), qPrintable(QStringLiteral("%1 at %2, %3")
                                                                                           .arg(QLatin1String(pszName))
                                                                                           .arg(ptInside.x())
                                                                                           .arg(ptInside.y())));
            }
        }
    }

private:
    QImage PaintedBar(int nWidth, int nHeight, int nPercent)
    {
        QWidget* pBar = FindControl<QWidget>(*m_pDlg, "progressBar");
        pBar->resize(nWidth, nHeight);
        // The progress is set on the dialog, and the grab afterwards paints the bar at its new
        // size and percent.
        m_pDlg->SetProgress(nPercent);
        return Grab(pBar);
    }

    void PointAt(const char* pszName)
    {
        QWidget* pControl = FindControl<QWidget>(*m_pDlg, pszName);
        // The real pointer moves to the control's centre, in global coordinates; processEvents
        // handles what has arrived, though the move itself may be reported later.
        QCursor::setPos(pControl->mapToGlobal(pControl->rect().center()));
        QApplication::processEvents();
    }

    // Whether the button shows picture nPicture, key colour replaced, centred.
    bool FolderShown(const char* pszButton, int nPicture)
    {
        const QImage picture = LoadBitmap(nPicture);
        const QImage image = Grab(FindControl<QWidget>(*m_pDlg, pszButton));
        // Integer halves of the spare space: a 19 px picture on a 24 px button starts at (24 - 19)
        // / 2 = 2.
        const int nLeft = (image.width() - picture.width()) / 2;
        const int nTop = (image.height() - picture.height()) / 2;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // Returns false at the first mismatch, which lets QTRY_VERIFY poll this until it
                // holds.
                if (image.pixel(nLeft + x, nTop + y) != ShownPicturePixel(picture, x, y))
                    return false;
            }
        }
        return true;
    }

    void CheckFolder(const char* pszButton, int nPicture)
    {
        // Both folder pictures are 19 by 18, which the centring in FolderShown relies on.
        QCOMPARE(LoadBitmap(nPicture).size(), QSize(19, 18));
        // The button's top-left pixel must show the window face, with no button-coloured patch.
        QCOMPARE(QColor(Grab(FindControl<QWidget>(*m_pDlg, pszButton)).pixel(0, 0)), kFace);
        QVERIFY2(FolderShown(pszButton, nPicture),
                 qPrintable(QStringLiteral("%1 does not show picture %2").arg(QLatin1String(pszButton)).arg(nPicture)));
    }

    // Created in init and deleted in cleanup for each test function.
    CCryptDlg* m_pDlg = nullptr;
};

QTEST_MAIN(TestOwnerDraw)
#include "tst_owner_draw.moc"

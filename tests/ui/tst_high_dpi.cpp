// The window on a screen at scale 2 (run with QT_SCALE_FACTOR=2): pictures
// drawn from their pixels at twice the size, not from enlarged ones, the
// progress bar composed at the screen's resolution, and a window no larger
// than the screen's free area.
#include <QScreen>
#include <QTest>

#include "ui/crypt_dlg.h"
#include "ui/resources.h"
#include "ui_test_support.h"

namespace {

const QColor kFace(10, 20, 30);
const QColor kFrame(0, 0, 255);
constexpr QRgb kKey = 0xFFC0C0C0;

QImage Grab(QWidget* pWidget)
{
    return pWidget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether every 2 x 2 block of the picture is one colour: a picture made by
// enlarging one of half the size.
bool IsEnlarged(const QImage& picture)
{
    for (int y = 0; y + 1 < picture.height(); y += 2) {
        for (int x = 0; x + 1 < picture.width(); x += 2) {
            const QRgb pixel = picture.pixel(x, y);
            if (picture.pixel(x + 1, y) != pixel || picture.pixel(x, y + 1) != pixel ||
                picture.pixel(x + 1, y + 1) != pixel)
                return false;
        }
    }
    return true;
}

}  // namespace

class TestHighDpi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_pDlg = new CCryptDlg;
        QPalette palette = m_pDlg->palette();
        palette.setColor(QPalette::Window, kFace);
        palette.setColor(QPalette::WindowText, kFrame);
        m_pDlg->setPalette(palette);
        m_pDlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pDlg));
        if (m_pDlg->devicePixelRatioF() != 2.0)
            QSKIP("needs QT_SCALE_FACTOR=2");
    }
    void cleanup() { delete m_pDlg; }

    void browseButtonShowsTheFolderDrawnAtTwiceTheSize()
    {
        const QImage picture = LoadBitmap(201, 2.0);
        QCOMPARE(picture.size(), LoadBitmap(201).size() * 2);
        QVERIFY(!IsEnlarged(picture.convertToFormat(QImage::Format_RGB32)));

        QWidget* pButton = FindControl<QWidget>(*m_pDlg, "sourceBrowseButton");
        const QImage image = Grab(pButton);
        QCOMPARE(image.size(), pButton->size() * 2);
        const int nLeft = (pButton->width() - picture.width() / 2) / 2 * 2;
        const int nTop = (pButton->height() - picture.height() / 2) / 2 * 2;
        // Centred at the button's own size, which may cut the picture's edges off.
        for (int y = std::max(0, -nTop); y < picture.height() && nTop + y < image.height(); ++y) {
            for (int x = std::max(0, -nLeft); x < picture.width() && nLeft + x < image.width(); ++x) {
                const QRgb expected = picture.pixel(x, y) == kKey ? kFace.rgb() : picture.pixel(x, y);
                if (image.pixel(nLeft + x, nTop + y) != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1, %2: %3 instead of %4 (button %5 x %6)")
                                         .arg(x)
                                         .arg(y)
                                         .arg(image.pixel(nLeft + x, nTop + y), 0, 16)
                                         .arg(expected, 0, 16)
                                         .arg(pButton->width())
                                         .arg(pButton->height())));
            }
        }
    }

    void progressBarIsComposedAtTheScreensResolution()
    {
        const QImage picture = LoadBitmap(200, 2.0).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!IsEnlarged(picture));
        QWidget* pBar = FindControl<QWidget>(*m_pDlg, "progressBar");
        pBar->resize(300, 15);
        m_pDlg->SetProgress(100);
        const QImage image = Grab(pBar);
        QCOMPARE(image.size(), QSize(600, 30));
        for (int x = 0; x < 600; ++x) {
            for (int y : {0, 1, 28, 29})
                QCOMPARE(QColor(image.pixel(x, y)), kFrame);
        }
        // The picture lies one screen point (two pixels) down, inside the frame.
        for (int y = 2; y < 28; ++y) {
            for (int x = 2; x < 598; ++x) {
                if (image.pixel(x, y) != picture.pixel((x - 2) % picture.width(), y - 2))
                    QFAIL(qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
            }
        }
    }

    void windowFitsTheScreen()
    {
        const QSize available = m_pDlg->screen()->availableGeometry().size();
        QVERIFY2(m_pDlg->width() <= available.width() && m_pDlg->height() <= available.height(),
                 qPrintable(QStringLiteral("%1 x %2 on %3 x %4")
                                .arg(m_pDlg->width())
                                .arg(m_pDlg->height())
                                .arg(available.width())
                                .arg(available.height())));
    }

private:
    CCryptDlg* m_pDlg = nullptr;
};

QTEST_MAIN(TestHighDpi)
#include "tst_high_dpi.moc"

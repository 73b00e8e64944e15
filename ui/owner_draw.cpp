#include "ui/owner_draw.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QImage ReplaceKeyColour(const QImage& picture)
{
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    result.setDevicePixelRatio(picture.devicePixelRatio());
    for (int x = 0; x < result.width(); ++x) {
        for (int y = 0; y < result.height(); ++y) {
            if ((result.pixel(x, y) & RGB_MASK) == (kPictureKeyColour & RGB_MASK))
                result.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
    }
    return result;
}

void DrawBrowseButton(QPainter& painter, const QRect& rect, const QImage& picture)
{
    const QImage shown = ReplaceKeyColour(picture);
    // Centred by its size on the screen, which is its pixels' only at scale 1.
    const QSize size = shown.deviceIndependentSize().toSize();
    painter.drawImage(rect.left() + (rect.width() - size.width()) / 2, rect.top() + (rect.height() - size.height()) / 2,
                      shown);
}

void DrawLink(QPainter& painter, const QRect& rect, const QString& strCaption, QFont font, QColor clrLink)
{
    font.setUnderline(true);
    painter.save();
    painter.setFont(font);
    painter.setPen(clrLink);
    painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, strCaption);
    painter.restore();
}

int ProgressFillWidth(int nWidth, int nPercent)
{
    return static_cast<int>(std::floor((nWidth - 2) * nPercent * 0.01 + 0.5));
}

// Copies the first nFill columns of picture to x = 1, repeating the picture
// across when the bar is wider than it (its block pattern joins seamlessly,
// as its width is a whole number of blocks). Columns count on the screen: a
// picture at twice the size gives two of its pixels to each.
static void DrawFill(QPainter& painter, int nFill, int y, int nHeight, const QImage& picture)
{
    const qreal dScale = picture.devicePixelRatio();
    const int nPictureWidth = qRound(picture.width() / dScale);
    for (int nDone = 0; nDone < nFill; nDone += nPictureWidth) {
        const int nColumns = std::min(nPictureWidth, nFill - nDone);
        painter.drawImage(QRectF(1 + nDone, y, nColumns, nHeight), picture,
                          QRectF(0, 0, nColumns * dScale, picture.height()));
    }
}

// A one-pixel frame as four strips: whole screen pixels at any scale, where a
// pen's line would fall between them.
static void DrawFrame(QPainter& painter, int nWidth, int nHeight, QColor clrFrame)
{
    painter.fillRect(QRect(0, 0, nWidth, 1), clrFrame);
    painter.fillRect(QRect(0, nHeight - 1, nWidth, 1), clrFrame);
    painter.fillRect(QRect(0, 0, 1, nHeight), clrFrame);
    painter.fillRect(QRect(nWidth - 1, 0, 1, nHeight), clrFrame);
}

void DrawProgressBar(QPainter& painter, const QRect& rect, int nPercent, const QImage& picture, QColor clrFrame,
                     Qt::LayoutDirection direction)
{
    const int nWidth = rect.width();
    const int nHeight = rect.height();
    // A value outside 0..100 must neither paint backwards nor cover the frame.
    const int nFill = std::min(ProgressFillWidth(nWidth, nPercent), nWidth - 2);
    if (nFill <= 0 || picture.isNull())
        return;  // the bar's look before and after a job: not even a frame

    // Composed at the screen's own resolution, then copied in one transfer.
    const qreal dScale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage image(QSize(nWidth, nHeight) * dScale, QImage::Format_RGB32);
    image.setDevicePixelRatio(dScale);
    {
        QPainter offscreen(&image);
        offscreen.fillRect(QRect(0, 0, nWidth, nHeight), Qt::white);
        DrawFrame(offscreen, nWidth, nHeight, clrFrame);

        const int nPictureHeight = qRound(picture.height() / picture.devicePixelRatio());
        int y = (nHeight - nPictureHeight) / 2;
        int nFillHeight = nPictureHeight;
        if (y < 0) {
            // Too low for the picture: squeeze it between the frame lines.
            y = 1;
            nFillHeight = nHeight - 2;
        }
        DrawFill(offscreen, nFill, y, nFillHeight, picture);
    }
    if (direction == Qt::RightToLeft)
        image = image.mirrored(true, false);
    painter.drawImage(rect.topLeft(), image);
}

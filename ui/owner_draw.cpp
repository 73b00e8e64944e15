#include "ui/owner_draw.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

QImage ReplaceKeyColour(const QImage& picture, QColor clrFace)
{
    QImage result = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb face = clrFace.rgb();
    for (int x = 0; x < result.width(); ++x) {
        for (int y = 0; y < result.height(); ++y) {
            if ((result.pixel(x, y) & RGB_MASK) == (kPictureKeyColour & RGB_MASK))
                result.setPixel(x, y, face);
        }
    }
    return result;
}

void DrawBrowseButton(QPainter& painter, const QRect& rect, const QImage& picture, QColor clrFace)
{
    const QImage shown = ReplaceKeyColour(picture, clrFace);
    painter.fillRect(rect, clrFace);
    painter.drawImage(rect.left() + (rect.width() - shown.width()) / 2,
                      rect.top() + (rect.height() - shown.height()) / 2, shown);
}

void DrawLink(QPainter& painter, const QRect& rect, const QString& strCaption, QFont font, QColor clrFace,
              QColor clrLink)
{
    font.setUnderline(true);
    painter.save();
    painter.setFont(font);
    painter.fillRect(rect, clrFace);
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
// as its width is a whole number of blocks).
static void DrawFill(QPainter& painter, int nFill, int y, int nHeight, const QImage& picture)
{
    for (int nDone = 0; nDone < nFill; nDone += picture.width()) {
        const int nColumns = std::min(picture.width(), nFill - nDone);
        painter.drawImage(QRect(1 + nDone, y, nColumns, nHeight), picture,
                          QRect(0, 0, nColumns, picture.height()));
    }
}

void DrawProgressBar(QPainter& painter, const QRect& rect, int nPercent, const QImage& picture, QColor clrFrame)
{
    const int nWidth = rect.width();
    const int nHeight = rect.height();
    // A value outside 0..100 must neither paint backwards nor cover the frame.
    const int nFill = std::min(ProgressFillWidth(nWidth, nPercent), nWidth - 2);
    if (nFill <= 0 || picture.isNull())
        return;  // the bar's look before and after a job: not even a frame

    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    {
        QPainter offscreen(&image);
        offscreen.fillRect(image.rect(), Qt::white);
        offscreen.setPen(QPen(clrFrame, 1));
        offscreen.setBrush(Qt::NoBrush);
        offscreen.drawRect(0, 0, nWidth - 1, nHeight - 1);

        int y = (nHeight - picture.height()) / 2;
        int nFillHeight = picture.height();
        if (y < 0) {
            // Too low for the picture: squeeze it between the frame lines.
            y = 1;
            nFillHeight = nHeight - 2;
        }
        DrawFill(offscreen, nFill, y, nFillHeight, picture);
    }
    painter.drawImage(rect.topLeft(), image);
}

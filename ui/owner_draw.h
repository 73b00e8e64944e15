#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

// How the dialog's owner-drawn controls look. Each call paints one control
// completely into its rectangle and keeps nothing between paints.

// The colour that the folder pictures use for "no picture here".
inline constexpr QRgb kPictureKeyColour = qRgb(192, 192, 192);

// Every pixel of exactly the key colour becomes transparent; all others stay.
QImage ReplaceKeyColour(const QImage& picture);

// Browse button: the picture centred at its own size. Where it has the key
// colour, and around it, whatever the button stands on shows: the window's
// face, or a group frame's tinted inside, under any palette.
void DrawBrowseButton(QPainter& painter, const QRect& rect, const QImage& picture);

// Web link: the caption underlined in clrLink, centred across, at the top,
// on whatever it stands on.
void DrawLink(QPainter& painter, const QRect& rect, const QString& strCaption, QFont font, QColor clrLink);

// Pixels of the progress fill for a bar nWidth wide at nPercent.
int ProgressFillWidth(int nWidth, int nPercent);

// Progress bar: at a fill of 0 nothing at all; otherwise a frame in clrFrame
// around a white interior, filled with the columns of picture from the left,
// or from the right in a window that reads right to left (the whole bar mirrored).
void DrawProgressBar(QPainter& painter, const QRect& rect, int nPercent, const QImage& picture, QColor clrFrame,
                     Qt::LayoutDirection direction = Qt::LeftToRight);

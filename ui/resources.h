#pragma once
#include <QCursor>
#include <QIcon>
#include <QImage>

// The program's pictures, icon and pointer, built into it. Each call loads
// afresh: nothing is kept between paints.

// 200, 201 or 202; a null image for any other id. On a screen of device pixel
// ratio 2 or more, the picture drawn at twice the size (its device pixel ratio
// 2), so that it is not drawn from enlarged pixels.
QImage LoadBitmap(int nId, qreal dDevicePixelRatio = 1.0);
QIcon LoadAppIcon();       // icon 128 in all its sizes, 16 to 256
QCursor LoadHandCursor();  // cursor 136 with its hot spot

#pragma once
#include <QCursor>
#include <QIcon>
#include <QImage>

// The program's pictures, icon and pointer, built into it. Each call loads
// afresh: nothing is kept between paints.

QImage LoadBitmap(int nId);   // 200, 201 or 202; a null image for any other id
QIcon LoadAppIcon();          // icon 128 in all its sizes
QCursor LoadHandCursor();     // cursor 136 with its hot spot

#pragma once
#include <QRect>

#include "res/dialog_102.h"

class QFont;

// A dialog's layout is written in dialog units, a quarter of the font's average
// character width across and an eighth of its height down, so that the window
// keeps its proportions at any font size.
struct DialogBaseUnits {
    int cx = 0;  // average width of the 52 letters, rounded to the nearest pixel
    int cy = 0;  // font height in pixels
};

DialogBaseUnits BaseUnitsOf(const QFont& font);

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c);

QRect MapDialogRect(const dialog102::DialogUnitRect& rc, DialogBaseUnits units);

// How a dialog stretches its template where its language needs more room
// than the template gives, and whether it reads right to left. The default,
// scale 1 left to right, is the template exactly.
struct DialogLayout {
    double dScaleX = 1.0;  // dialog units across stretched by this
    double dScaleY = 1.0;  // and down by this
    bool bMirrored = false;
};

// rc on a dialog of the template's size (dialog102::kDialogRect) laid out as
// layout says: stretched, then mirrored across the dialog's width.
QRect MapDialogRect(const dialog102::DialogUnitRect& rc, DialogBaseUnits units, const DialogLayout& layout);

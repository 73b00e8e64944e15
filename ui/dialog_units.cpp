#include "ui/dialog_units.h"

#include <QFont>
#include <QFontMetrics>

#include <cmath>
#include <cstdlib>

DialogBaseUnits BaseUnitsOf(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int nAlphabetWidth =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Halving the width of 26 letters and rounding: the 52-letter average to
    // the nearest pixel, computed in whole numbers the way the layouts were drawn.
    return {(nAlphabetWidth / 26 + 1) / 2, metrics.height()};
}

int MulDiv(int a, int b, int c)
{
    const long long nProduct = static_cast<long long>(a) * b;
    const bool bNegative = (nProduct < 0) != (c < 0);
    const long long nDivisor = std::llabs(c);
    const long long nQuotient = (std::llabs(nProduct) + nDivisor / 2) / nDivisor;
    return static_cast<int>(bNegative ? -nQuotient : nQuotient);
}

QRect MapDialogRect(const dialog102::DialogUnitRect& rc, DialogBaseUnits units)
{
    const int nLeft = MulDiv(rc.x, units.cx, 4);
    const int nTop = MulDiv(rc.y, units.cy, 8);
    const int nRight = MulDiv(rc.x + rc.cx, units.cx, 4);
    const int nBottom = MulDiv(rc.y + rc.cy, units.cy, 8);
    return QRect(nLeft, nTop, nRight - nLeft, nBottom - nTop);
}

// A position in dialog units as pixels: exactly as MapDialogRect at scale 1,
// to the nearest pixel when stretched.
static int ScaledUnits(int nUnits, int nBase, int nDivisor, double dScale)
{
    if (dScale == 1.0)
        return MulDiv(nUnits, nBase, nDivisor);
    return static_cast<int>(std::lround(nUnits * nBase * dScale / nDivisor));
}

QRect MapDialogRect(const dialog102::DialogUnitRect& rc, DialogBaseUnits units, const DialogLayout& layout)
{
    const int nLeft = ScaledUnits(rc.x, units.cx, 4, layout.dScaleX);
    const int nTop = ScaledUnits(rc.y, units.cy, 8, layout.dScaleY);
    const int nRight = ScaledUnits(rc.x + rc.cx, units.cx, 4, layout.dScaleX);
    const int nBottom = ScaledUnits(rc.y + rc.cy, units.cy, 8, layout.dScaleY);
    QRect rect(nLeft, nTop, nRight - nLeft, nBottom - nTop);
    if (layout.bMirrored) {
        const auto& dialog = dialog102::kDialogRect;
        const int nDialogWidth = ScaledUnits(dialog.x + dialog.cx, units.cx, 4, layout.dScaleX);
        rect.moveLeft(nDialogWidth - nRight);
    }
    return rect;
}

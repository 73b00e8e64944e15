/*
 * Maps the dialog's picture ids to built-in resource files and loads the icon and cursor from
 * them. Unknown ids give a null image.
 */
#include "ui/resources.h"

#include <QPixmap>
#include <QString>

#include "res/dialog_102.h"

static QString BitmapName(int nId)
{
    switch (nId) {
    case dialog102::IDB_PROGRESS: return QStringLiteral("progress_200");
    case dialog102::IDB_FOLDER_CLOSED: return QStringLiteral("folder_closed_201");
    case dialog102::IDB_FOLDER_OPEN: return QStringLiteral("folder_open_202");
    // An empty name makes LoadBitmap return a null image.
    default: return {};
    }
}

QImage LoadBitmap(int nId, qreal dDevicePixelRatio)
{
    const QString strName = BitmapName(nId);
    if (strName.isEmpty())
        return {};
    // A ratio of 1.5 still gets the plain picture, while 2.0 or 3.0 get the double-size one.
    if (dDevicePixelRatio < 2.0)
        return QImage(QStringLiteral(":/res/%1.bmp").arg(strName));
    QImage picture(QStringLiteral(":/res/%1@2x.bmp").arg(strName));
    // At ratio 2, painters treat the picture as half its pixel size, so it covers the same area as
    // the plain one.
    picture.setDevicePixelRatio(2.0);
    return picture;
}

QIcon LoadAppIcon()
{
    QIcon icon;
    for (int nSize : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/res/icon_128_%1.png").arg(nSize), QSize(nSize, nSize));
    return icon;
}

QCursor LoadHandCursor()
{
    // The tip of the index finger.
    constexpr int kHotSpotX = 12;
    constexpr int kHotSpotY = 2;
    return QCursor(QPixmap(QStringLiteral(":/res/hand_136.png")), kHotSpotX, kHotSpotY);
}

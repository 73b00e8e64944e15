#include "ui/resources.h"

#include <QPixmap>
#include <QString>

#include "res/dialog_102.h"

QImage LoadBitmap(int nId)
{
    switch (nId) {
    case dialog102::IDB_PROGRESS:
        return QImage(QStringLiteral(":/res/progress_200.bmp"));
    case dialog102::IDB_FOLDER_CLOSED:
        return QImage(QStringLiteral(":/res/folder_closed_201.bmp"));
    case dialog102::IDB_FOLDER_OPEN:
        return QImage(QStringLiteral(":/res/folder_open_202.bmp"));
    default:
        return {};
    }
}

QIcon LoadAppIcon()
{
    QIcon icon;
    for (int nSize : {16, 32, 48, 128})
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

#include "ui/mnemonic.h"

QString WithoutMnemonic(const QString& strCaption)
{
    QString strResult;
    strResult.reserve(strCaption.size());
    for (qsizetype i = 0; i < strCaption.size(); ++i) {
        if (strCaption[i] == QLatin1Char('&') && i + 1 < strCaption.size())
            ++i;
        strResult += strCaption[i];
    }
    return strResult;
}

#include "ui/mnemonic.h"

#include <QRegularExpression>

QString WithoutMnemonic(const QString& strCaption)
{
    // Languages whose words hold no Latin letter mark the Alt key as a letter in
    // brackets after the word ("源文件(&S)"): read aloud or in a tooltip, that
    // letter is noise, so the whole bracket goes.
    static const QRegularExpression bracketedKey(QStringLiteral("\\s*\\(&[^&\\s]\\)"));
    QString strText = strCaption;
    strText.remove(bracketedKey);
    QString strResult;
    strResult.reserve(strText.size());
    for (qsizetype i = 0; i < strText.size(); ++i) {
        if (strText[i] == QLatin1Char('&') && i + 1 < strText.size())
            ++i;
        strResult += strText[i];
    }
    return strResult;
}

#include "ui/link_targets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <vector>

QString ReadSymbolicLinkTarget(const QString& strPath)
{
    const QByteArray path = QFile::encodeName(strPath);
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
        return {};
    // The stored text may be longer than lstat says when the link changes
    // meanwhile; one byte of room tells whether it was cut.
    std::vector<char> target(static_cast<size_t>(status.st_size) + 2);
    const ssize_t nLength = ::readlink(path.constData(), target.data(), target.size());
    if (nLength <= 0 || static_cast<size_t>(nLength) >= target.size())
        return {};
    const QString strTarget = QFile::decodeName(QByteArray(target.data(), static_cast<int>(nLength)));
    if (strTarget.startsWith(QLatin1Char('/')))
        return strTarget;
    // Not tidied: "dir/../x" only means "x" when dir is no link itself.
    return QFileInfo(strPath).path() + QLatin1Char('/') + strTarget;
}

// Undoes the escapes that a desktop entry's string values may hold.
static QString UnescapeDesktopValue(const QString& strValue)
{
    QString strResult;
    for (qsizetype i = 0; i < strValue.size(); ++i) {
        const QChar c = strValue[i];
        if (c != QLatin1Char('\\') || i + 1 == strValue.size()) {
            strResult += c;
            continue;
        }
        const QChar next = strValue[++i];
        switch (next.toLatin1()) {
        case 's': strResult += QLatin1Char(' '); break;
        case 'n': strResult += QLatin1Char('\n'); break;
        case 't': strResult += QLatin1Char('\t'); break;
        case 'r': strResult += QLatin1Char('\r'); break;
        default: strResult += next; break;
        }
    }
    return strResult;
}

QString ReadLinkEntryTarget(const QString& strPath)
{
    if (!strPath.endsWith(QLatin1String(".desktop")))
        return {};
    QFile file(strPath);
    // A link entry is a few lines; anything large is not one.
    constexpr qint64 kMaxEntrySize = 64 * 1024;
    if (file.size() > kMaxEntrySize || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};

    bool bInMainGroup = false;
    QString strType;
    QString strUrl;
    while (!file.atEnd()) {
        const QString strLine = QString::fromUtf8(file.readLine()).trimmed();
        if (strLine.startsWith(QLatin1Char('['))) {
            bInMainGroup = strLine == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!bInMainGroup || strLine.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype nEquals = strLine.indexOf(QLatin1Char('='));
        if (nEquals < 0)
            continue;
        const QString strKey = strLine.left(nEquals).trimmed();
        const QString strValue = UnescapeDesktopValue(strLine.mid(nEquals + 1).trimmed());
        if (strKey == QLatin1String("Type"))
            strType = strValue;
        else if (strKey == QLatin1String("URL"))
            strUrl = strValue;
    }
    if (strType != QLatin1String("Link"))
        return {};
    const QUrl url(strUrl);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

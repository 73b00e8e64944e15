/*
 * Turns a '|'-separated list of label and pattern pairs into a file dialog filter: PatternsOf
 * rewrites each pair's ';'-separated patterns as a space-separated list, and FileDialogFilter
 * appends them to the label in parentheses, joining the pairs with ";;".
 */
#include "ui/file_filter.h"

#include <QStringList>

static QString PatternsOf(const QString& strPatterns)
{
    QStringList patterns;
    for (const QString& strPattern : strPatterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString strTrimmed = strPattern.trimmed();
        patterns << (strTrimmed == QLatin1String("*.*") ? QStringLiteral("*") : strTrimmed);
    }
    return patterns.join(QLatin1Char(' '));
}

QString FileDialogFilter(const std::string& strFilterList)
{
    const QStringList parts = QString::fromStdString(strFilterList).split(QLatin1Char('|'));
    QStringList filters;
    // The i + 1 bound drops a trailing label that has no patterns. For example, "A|*.a||" splits
    // into "A", "*.a", "", "", so the loop stops at the empty label in slot 2.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;  // the empty pair that ends the list
        const QString strPatterns = PatternsOf(parts[i + 1]);
        // A label may already name its patterns, as the dialog shows them.
        const QString strNamed = QStringLiteral(" (%1)").arg(strPatterns);
        // A label that already ends with its patterns is kept as is. For example, "Text (*.txt)"
        // with "*.txt" is not doubled.
        filters << (parts[i].endsWith(strNamed) ? parts[i] : parts[i] + strNamed);
    }
    return filters.join(QStringLiteral(";;"));
}

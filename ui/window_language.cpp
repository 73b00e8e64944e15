#include "ui/window_language.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>
#include <vector>

#include "res/message_translation.h"

namespace {

// The translators installed for the window's language, kept for as long as
// they are installed.
std::vector<std::unique_ptr<QTranslator>>& InstalledTranslators()
{
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

void RemoveQtTranslations()
{
    for (const auto& pTranslator : InstalledTranslators())
        QCoreApplication::removeTranslator(pTranslator.get());
    InstalledTranslators().clear();
}

// Qt's catalogues are per module; the window uses those of qtbase alone.
void InstallQtTranslation(const QString& strLanguage)
{
    auto pTranslator = std::make_unique<QTranslator>();
    // load() tries "qtbase_zh_CN", then "qtbase_zh".
    if (!pTranslator->load(QStringLiteral("qtbase_") + strLanguage, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(pTranslator.get());
    InstalledTranslators().push_back(std::move(pTranslator));
}

}  // namespace

QString WindowLanguage()
{
    const std::vector<std::string>& languages = MessageLanguagesInUse();
    return languages.empty() ? QStringLiteral("en") : QString::fromStdString(languages.front());
}

bool IsRightToLeftLanguage(const QString& strLanguage)
{
    const QString strCode = strLanguage.section(QLatin1Char('_'), 0, 0);
    return strCode == QLatin1String("he") || strCode == QLatin1String("ar");
}

void UseWindowLanguage()
{
    const QString strLanguage = WindowLanguage();
    RemoveQtTranslations();
    if (strLanguage != QLatin1String("en"))
        InstallQtTranslation(strLanguage);
    // Dates and sizes in Qt's dialogs follow the same language.
    QLocale::setDefault(strLanguage == QLatin1String("en") ? QLocale::system() : QLocale(strLanguage));
    QGuiApplication::setLayoutDirection(IsRightToLeftLanguage(strLanguage) ? Qt::RightToLeft : Qt::LeftToRight);
}

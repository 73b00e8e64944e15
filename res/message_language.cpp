/*
 * Turns the locale environment variables into the ordered list of message catalogues to search.
 * MessageLanguagesFor takes the messages locale from MessagesLocaleName and returns nothing when
 * it is unset, C or POSIX. Otherwise it walks LANGUAGE's colon-separated entries, or the locale
 * alone, and hands each entry to AddCatalogues until one asks for English.
 */
#include "res/message_language.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {

std::string Variable(const char* pszName)
{
    const char* pszValue = std::getenv(pszName);
    return pszValue != nullptr ? pszValue : "";
}

bool IsCLocale(std::string_view strLocale)
{
    return strLocale == "C" || strLocale == "POSIX";
}

// "de_AT.UTF-8@euro" as "de_AT": the codeset and the modifier say nothing of the language.
std::string_view LanguageAndTerritory(std::string_view strLocale)
{
    // With neither '.' nor '@', find_first_of gives npos and substr keeps the whole string.
    return strLocale.substr(0, strLocale.find_first_of(".@"));
}

std::string_view LanguageOf(std::string_view strName)
{
    return strName.substr(0, strName.find('_'));
}

// Hong Kong and Macau write Traditional characters, as Taiwan does; Singapore
// and the mainland Simplified ones.
std::string ChineseCatalogue(std::string_view strName)
{
    // Takes the part after "zh_": "zh_HK" gives "HK", while "zh" alone has no territory and falls
    // to zh_CN.
    const std::string_view strTerritory = strName.size() > 3 ? strName.substr(3) : std::string_view();
    if (strTerritory == "TW" || strTerritory == "HK" || strTerritory == "MO")
        return "zh_TW";
    return "zh_CN";
}

// Adds the catalogues that one entry of the list asks for; false when it asks for English.
bool AddCatalogues(std::string_view strEntry, std::vector<std::string>& catalogues)
{
    const std::string_view strName = LanguageAndTerritory(strEntry);
    if (IsCLocale(strName))
        return false;
    const std::string_view strLanguage = LanguageOf(strName);
    // An entry such as "_DE" names no language and is skipped without ending the list.
    if (strLanguage.empty())
        return true;
    if (strLanguage == "en")
        return false;
    if (strLanguage == "zh") {
        catalogues.push_back(ChineseCatalogue(strName));
        return true;
    }
    // "de_AT" adds "de_AT" and then "de"; "de" alone adds "de" once.
    if (strName != strLanguage)
        catalogues.emplace_back(strName);
    catalogues.emplace_back(strLanguage);
    return true;
}

std::vector<std::string_view> ListEntries(std::string_view strList)
{
    std::vector<std::string_view> entries;
    // The <= lets the loop look past a trailing colon, and the nColon > nStart test drops empty
    // entries: "fr::de:" gives "fr" and "de".
    for (size_t nStart = 0; nStart <= strList.size();) {
        const size_t nColon = std::min(strList.find(':', nStart), strList.size());
        if (nColon > nStart)
            entries.push_back(strList.substr(nStart, nColon - nStart));
        nStart = nColon + 1;
    }
    return entries;
}

}  // namespace

LocaleVariables LocaleVariablesOfEnvironment()
{
    return {Variable("LANGUAGE"), Variable("LC_ALL"), Variable("LC_MESSAGES"), Variable("LANG")};
}

std::string MessagesLocaleName(const LocaleVariables& variables)
{
    if (!variables.strLcAll.empty())
        return variables.strLcAll;
    if (!variables.strLcMessages.empty())
        return variables.strLcMessages;
    return variables.strLang;
}

std::vector<std::string> MessageLanguagesFor(const LocaleVariables& variables)
{
    const std::string strLocale = MessagesLocaleName(variables);
    if (strLocale.empty() || IsCLocale(strLocale))
        return {};
    std::vector<std::string> catalogues;
    const std::vector<std::string_view> entries =
        variables.strLanguage.empty() ? std::vector<std::string_view>{strLocale} : ListEntries(variables.strLanguage);
    for (const std::string_view strEntry : entries) {
        // English ends the list: entries after it add nothing.
        if (!AddCatalogues(strEntry, catalogues))
            break;
    }
    return catalogues;
}

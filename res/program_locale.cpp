/*
 * Sets the program's locale from the environment, then chooses the messages' languages and the
 * codeset they are given in.
 */
#include "res/program_locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "res/message_language.h"
#include "res/message_translation.h"
#include "res/text_codeset.h"

namespace {

// The locale that sets the category of characters, and with it the terminal's codeset.
std::string CharactersLocaleName()
{
    // Follows the POSIX precedence, LC_ALL over LC_CTYPE over LANG, and counts an empty value as
    // unset.
    for (const char* pszName : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* pszValue = std::getenv(pszName);
        if (pszValue != nullptr && *pszValue != '\0')
            return pszValue;
    }
    return {};
}

std::string TerminalCodeset(bool bLocaleSet)
{
    if (bLocaleSet)
        return nl_langinfo(CODESET);
    const std::string strNamed = CodesetOfLocaleName(CharactersLocaleName());
    // LANG=de_DE.ISO-8859-1 with that locale not installed gives "ISO-8859-1"; LANG=C names no
    // codeset, so the result is UTF-8.
    return strNamed.empty() ? "UTF-8" : strNamed;
}

}  // namespace

void UseLocaleOfEnvironment(MessageCodeset codeset)
{
    // setlocale must run before nl_langinfo, which reports the codeset of the locale that is set.
    const bool bLocaleSet = std::setlocale(LC_ALL, "") != nullptr;
    const std::string strCodeset = codeset == MessageCodeset::Utf8 ? "UTF-8" : TerminalCodeset(bLocaleSet);
    UseMessageLanguages(MessageLanguagesFor(LocaleVariablesOfEnvironment()), strCodeset);
}

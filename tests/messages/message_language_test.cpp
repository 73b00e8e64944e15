// Which catalogues the messages are looked up in, from the locale's variables,
// as gettext chooses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/message_language.h"

namespace {

// LANGUAGE's list comes first, then the first set one of LC_ALL, LC_MESSAGES and LANG. A C or
// POSIX locale ignores LANGUAGE, an English entry ends the list, and Chinese locales map onto
// zh_CN or zh_TW.
TEST(MessageLanguages, FollowGettextsOrderAndFallbacks)
{
    using Languages = std::vector<std::string>;
    const struct {
        const char* pszName;
        LocaleVariables variables;  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
        // An empty list stands for English; a locale's entry is followed by its language alone, as
        // de_DE then de, but Chinese entries are not.
        Languages expected;
    } cases[] = {
        {"nothing set: English", {}, {}},
        {"LANG", {"", "", "", "de_DE.UTF-8"}, {"de_DE", "de"}},
        {"LC_MESSAGES above LANG", {"", "", "fr_FR.UTF-8", "de_DE.UTF-8"}, {"fr_FR", "fr"}},
        {"LC_ALL above both", {"", "pl_PL.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8"}, {"pl_PL", "pl"}},
        {"a language alone", {"", "", "", "ja"}, {"ja"}},
        {"codeset and modifier left aside", {"", "", "", "de_AT.ISO-8859-15@euro"}, {"de_AT", "de"}},
        {"LANGUAGE, a list, before the locale", {"fr:de_CH", "", "", "pl_PL.UTF-8"}, {"fr", "de_CH", "de"}},
        {"LANGUAGE's empty entries skipped", {":uk::", "", "", "pl_PL.UTF-8"}, {"uk"}},
        {"C: LANGUAGE ignored", {"de", "", "", "C"}, {}},
        {"POSIX: LANGUAGE ignored", {"de", "POSIX", "", "de_DE.UTF-8"}, {}},
        {"C.UTF-8 is no C locale for LANGUAGE", {"de", "", "", "C.UTF-8"}, {"de"}},
        {"C.UTF-8 alone: English", {"", "", "", "C.UTF-8"}, {}},
        {"English ends the list", {"en_GB:de", "", "", "de_DE.UTF-8"}, {}},
        {"what comes before English stays", {"fr:en:de", "", "", "de_DE.UTF-8"}, {"fr"}},
        {"Simplified Chinese", {"", "", "", "zh_CN.UTF-8"}, {"zh_CN"}},
        {"Singapore: Simplified", {"", "", "", "zh_SG.UTF-8"}, {"zh_CN"}},
        {"Chinese alone: Simplified", {"zh", "", "", "de_DE.UTF-8"}, {"zh_CN"}},
        {"Taiwan: Traditional", {"", "", "", "zh_TW.UTF-8"}, {"zh_TW"}},
        {"Hong Kong: Traditional", {"", "", "", "zh_HK.UTF-8"}, {"zh_TW"}},
        {"Brazil, then Portuguese", {"", "", "", "pt_BR.UTF-8"}, {"pt_BR", "pt"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.pszName);
        EXPECT_EQ(MessageLanguagesFor(test.variables), test.expected);
    }
}

}  // namespace

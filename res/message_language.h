#pragma once
#include <string>
#include <vector>

// Which language the messages take, read from the environment as gettext reads
// it. Nothing here looks at whether a locale is installed: the messages follow
// the language asked for even where the system's own texts cannot.

// The environment's variables that choose the language of messages; an empty
// value counts as unset.
struct LocaleVariables {
    std::string strLanguage;    // LANGUAGE: a colon list of languages
    std::string strLcAll;       // LC_ALL
    std::string strLcMessages;  // LC_MESSAGES
    std::string strLang;        // LANG
};

LocaleVariables LocaleVariablesOfEnvironment();

// The locale that sets the category of messages: LC_ALL, else LC_MESSAGES,
// else LANG; empty when none is set.
std::string MessagesLocaleName(const LocaleVariables& variables);

// The catalogues to look in for each message, first choice first: LANGUAGE's
// list, when it is set and the messages' locale is neither C nor POSIX (as
// gettext does), else that locale. Each language as "ll_CC" and then "ll"
// alone ("de_AT.UTF-8" gives "de_AT", "de"); Chinese by its script, "zh_CN"
// (Simplified: zh_CN, zh_SG, zh alone) or "zh_TW" (Traditional: zh_TW, zh_HK,
// zh_MO). English ("en", "C", "POSIX") ends the list: what is not found
// before it is English, the catalogue's own language. Empty: English.
std::vector<std::string> MessageLanguagesFor(const LocaleVariables& variables);

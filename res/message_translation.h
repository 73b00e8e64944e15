#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The translations that LoadMessage gives in place of the English texts.

// The languages whose catalogues the programs carry ("de", "zh_CN" ...).
std::vector<std::string> CarriedMessageLanguages();

// From now on each message comes from the first of languages whose catalogue
// the programs carry and translate it in, in strCodeset; in English where none
// does, or where the translation cannot be given in that codeset (see
// TextInCodeset) or does not take the English text's placeholders. Replaces
// the choice made before; empty languages: English. Not safe while another
// thread loads messages: programs choose at the start.
void UseMessageLanguages(const std::vector<std::string>& languages, const std::string& strCodeset);

// The carried languages that the last UseMessageLanguages named, in its order.
const std::vector<std::string>& MessageLanguagesInUse();

// Message nId's translation as chosen, or null when it is shown in English.
const std::string* FindTranslation(int32_t nId);

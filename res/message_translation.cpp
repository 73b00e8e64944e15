/*
 * Chooses, for each message, the translation shown instead of the English text, taken from
 * catalogues embedded in the program. UseMessageLanguages walks the requested languages in order
 * and unscrambles each carried catalogue. It reads that catalogue as a .mo file and adds every
 * message that no earlier language translated. FindTranslation then answers lookups from that map.
 * A translation is kept only when it is non-empty, well-formed UTF-8, takes the same placeholders
 * as the English text and can be given in the codeset. Only UseMessageLanguages writes the two
 * globals.
 */
#include "res/message_translation.h"

#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "res/catalogue_scramble.h"
#include "res/embedded_catalogues.h"
#include "res/message_placeholders.h"
#include "res/message_store.h"
#include "res/messages.h"
#include "res/mo_file.h"
#include "res/text_codeset.h"

namespace {

// Maps a message id to the text to show, already in the chosen codeset; an id missing here is
// shown in English.
std::map<int32_t, std::string> g_translations;
std::vector<std::string> g_languagesInUse;

const EmbeddedCatalogue* CarriedCatalogue(const std::string& strLanguage)
{
    for (size_t i = 0; i < kEmbeddedCatalogueCount; ++i) {
        if (strLanguage == kEmbeddedCatalogues[i].pszLanguage)
            return &kEmbeddedCatalogues[i];
    }
    return nullptr;
}

std::vector<unsigned char> UnscrambledBytes(const EmbeddedCatalogue& catalogue)
{
    // The embedded bytes are copied into the vector, so ScrambleCatalogueBytes works on the copy
    // and leaves kEmbeddedCatalogues unchanged.
    std::vector<unsigned char> bytes(catalogue.pbScrambled, catalogue.pbScrambled + catalogue.nSize);
    ScrambleCatalogueBytes(bytes);
    return bytes;
}

using Placeholders = std::map<int, std::pair<PlaceholderToken::Kind, char>>;

// The placeholders of a text by number, each once: a translation may reorder
// and repeat them, not change them (an unknown one is number 0).
Placeholders PlaceholdersOf(std::string_view strText)
{
    Placeholders placeholders;
    for (size_t nPos = strText.find('%'); nPos != std::string_view::npos;) {
        const PlaceholderToken token = ReadPlaceholderToken(strText, nPos);
        if (token.kind == PlaceholderToken::Kind::Unknown)
            placeholders[0] = {token.kind, 0};
        else if (token.kind != PlaceholderToken::Kind::Percent)
            placeholders[token.nNumber] = {token.kind, token.cConversion};
        // Skipping the whole token keeps the second '%' of a "%%" from being read as the start of
        // another placeholder.
        nPos = strText.find('%', nPos + token.nLength);
    }
    return placeholders;
}

// The translation as the user sees it, or nothing when it cannot stand in for the English text.
std::optional<std::string> UsableTranslation(std::string_view strTranslation, const std::string& strEnglish,
                                             const std::string& strCodeset)
{
    // The maps must match in numbers, kinds and conversions. A translation "%2$d %1$s" fits the
    // English "%1$s: %2$d", but one that drops %2$d or turns it into %2$s is refused.
    if (strTranslation.empty() || !IsUtf8Text(strTranslation) ||
        PlaceholdersOf(strTranslation) != PlaceholdersOf(strEnglish))
        return std::nullopt;
    const std::string strText(strTranslation);
    return IsUtf8Codeset(strCodeset) ? strText : TextInCodeset(strText, strCodeset);
}

// A catalogue's translation of every message it translates, where no language before it did.
void AddTranslations(const CMoFile& catalogue, const std::string& strCodeset)
{
    for (size_t i = 0; i < kEncodedMessageCount; ++i) {
        const int32_t nId = kEncodedMessages[i].nId;
        // An id already present came from an earlier language, which takes precedence.
        if (g_translations.contains(nId))
            continue;
        const std::string strEnglish = DecodeMessageText(kEncodedMessages[i].pszText);
        // The key joins the name and the English text with '\x04', the byte a .mo file puts
        // between a context and its text. A translation made for a different English text is
        // therefore not found.
        const std::optional<std::string_view> translation =
            catalogue.Find(std::string(kMessageNames[i]) + '\x04' + strEnglish);
        if (!translation)
            continue;
        if (std::optional<std::string> usable = UsableTranslation(*translation, strEnglish, strCodeset))
            g_translations.emplace(nId, std::move(*usable));
    }
}

}  // namespace

std::vector<std::string> CarriedMessageLanguages()
{
    std::vector<std::string> languages;
    for (size_t i = 0; i < kEmbeddedCatalogueCount; ++i)
        languages.emplace_back(kEmbeddedCatalogues[i].pszLanguage);
    return languages;
}

void UseMessageLanguages(const std::vector<std::string>& languages, const std::string& strCodeset)
{
    // Clearing first makes each call replace the previous choice.
    g_translations.clear();
    g_languagesInUse.clear();
    for (const std::string& strLanguage : languages) {
        const EmbeddedCatalogue* pCatalogue = CarriedCatalogue(strLanguage);
        // A language without a carried catalogue is skipped and left out of g_languagesInUse.
        if (pCatalogue == nullptr)
            continue;
        g_languagesInUse.push_back(strLanguage);
        const std::vector<unsigned char> bytes = UnscrambledBytes(*pCatalogue);
        // The kept translations are owned strings, so bytes may go at the end of the iteration. A
        // catalogue that fails CMoFile's checks has no entries and adds nothing, yet its language
        // still counts as in use.
        AddTranslations(CMoFile(bytes), strCodeset);
    }
}

const std::vector<std::string>& MessageLanguagesInUse()
{
    return g_languagesInUse;
}

const std::string* FindTranslation(int32_t nId)
{
    const auto it = g_translations.find(nId);
    // The pointer stays valid until the next UseMessageLanguages clears the map.
    return it != g_translations.end() ? &it->second : nullptr;
}

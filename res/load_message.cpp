/*
 * Looks a message up by id. A translation found by FindTranslation takes precedence; otherwise the
 * built-in encoded text for that id is decoded. An id found in neither gives an empty string.
 */
#include <algorithm>
#include <span>

#include "res/message_store.h"
#include "res/message_translation.h"
#include "res/messages.h"

namespace {

const char* FindEncodedMessage(int32_t nId)
{
    const std::span<const EncodedMessage> messages(kEncodedMessages, kEncodedMessageCount);
    // lower_bound needs kEncodedMessages sorted by ascending nId.
    const auto it = std::lower_bound(messages.begin(), messages.end(), nId,
                                     [](const EncodedMessage& message, int32_t nKey) { return message.nId < nKey; });
    return it != messages.end() && it->nId == nId ? it->pszText : nullptr;
}

}  // namespace

std::string LoadMessage(int32_t nId)
{
    if (const std::string* pTranslation = FindTranslation(nId))
        return *pTranslation;
    const char* pszEncoded = FindEncodedMessage(nId);
    return pszEncoded == nullptr ? std::string() : DecodeMessageText(pszEncoded);
}

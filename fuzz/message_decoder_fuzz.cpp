// The message decoder on arbitrary encoded texts, and the encoder's promise that
// every text without a zero byte decodes back to itself.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "res/message_encoder.h"
#include "res/message_format.h"
#include "res/message_symbols.h"
#include "res/messages.h"

namespace {

// Every character of the result consumes at least one character of the text,
// which ends at its first zero byte.
void CheckDecodesWithinBounds(const std::string& strEncoded)
{
    const std::string strDecoded = DecodeMessageText(strEncoded);
    const size_t nTextLength = std::min(strEncoded.size(), strEncoded.find('\0'));
    FUZZ_CHECK(strDecoded.size() <= nTextLength);
    // Used as a format (a corrupted table entry would be), it is only copied.
    const std::string strFilled = FillPlaceholder(strDecoded, 's', "%s%d%n");
    FUZZ_CHECK(strFilled.size() <= strDecoded.size() + 6);
    // Numbered: each placeholder (at least two bytes) takes at most its argument's
    // six, and one with no argument stays as it stands.
    const std::string strNumbered = FillPlaceholders(strDecoded, {"%1$s%%", "%2$d$"});
    FUZZ_CHECK(strNumbered.size() <= strDecoded.size() * 3);
}

void CheckPlainTextSurvivesEncoding(const std::string& strBytes)
{
    std::string strPlain;
    for (char c : strBytes) {
        if (c != '\0')
            strPlain += c;
    }
    const std::string strEncoded = EncodeMessageText(strPlain, ChosenMessageTables());
    FUZZ_CHECK(DecodeMessageText(strEncoded) == strPlain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::string strBytes(reinterpret_cast<const char*>(pData), nSize);
    CheckDecodesWithinBounds(strBytes);
    CheckPlainTextSurvivesEncoding(strBytes);
    return 0;
}

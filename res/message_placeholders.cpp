#include "res/message_placeholders.h"

namespace {

bool IsConversion(char c)
{
    return c == 's' || c == 'd';
}

// The character at nPos, or a zero byte past the end (which no text holds).
char CharAt(std::string_view strText, size_t nPos)
{
    return nPos < strText.size() ? strText[nPos] : '\0';
}

}  // namespace

PlaceholderToken ReadPlaceholderToken(std::string_view strText, size_t nPos)
{
    const char cNext = CharAt(strText, nPos + 1);
    if (cNext == '%') {
        return {PlaceholderToken::Kind::Percent, 2, 0, 0};
    }
    if (IsConversion(cNext)) {
        return {PlaceholderToken::Kind::Single, 2, 1, cNext};
    }
    const char cConversion = CharAt(strText, nPos + 3);
    if (cNext >= '1' && cNext <= '9' && CharAt(strText, nPos + 2) == '$' && IsConversion(cConversion)) {
        return {PlaceholderToken::Kind::Numbered, 4, cNext - '0', cConversion};
    }
    return {};
}

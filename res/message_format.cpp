/*
 * Fills message formats. FillPlaceholder replaces the first placeholder of one conversion.
 * FillPlaceholders reads each '%' sequence with ReadPlaceholderToken and replaces it by argument
 * number. FormatMessage and FormatMessageInt load a message by id and fill its "%s" or "%d".
 */
#include "res/message_format.h"

#include "res/message_placeholders.h"
#include "res/messages.h"

std::string FillPlaceholder(const std::string& strFormat, char cConversion, const std::string& strArgument)
{
    std::string strResult;
    strResult.reserve(strFormat.size() + strArgument.size());
    bool bFilled = false;
    for (size_t i = 0; i < strFormat.size(); ++i) {
        const char c = strFormat[i];
        // '\0' stands for past the end, so a trailing lone '%' is copied as it stands.
        const char cNext = i + 1 < strFormat.size() ? strFormat[i + 1] : '\0';
        // Tested before the conversion, so "%%s" gives "%s" with no argument put in.
        if (c == '%' && cNext == '%') {
            strResult += '%';
            ++i;
        } else if (c == '%' && cNext == cConversion && !bFilled) {
            strResult += strArgument;
            bFilled = true;
            ++i;
        } else {
            strResult += c;
        }
    }
    return strResult;
}

namespace {

// What one '%' sequence of a format stands for.
std::string FilledToken(const std::string& strFormat, size_t nPos, const PlaceholderToken& token,
                        const std::vector<std::string>& arguments)
{
    switch (token.kind) {
    case PlaceholderToken::Kind::Percent: return "%";
    case PlaceholderToken::Kind::Single:
    case PlaceholderToken::Kind::Numbered:
        // Single always carries number 1 and so reads arguments[0]; a number beyond
        // arguments.size() falls through and copies the sequence, so "%3$s" with two arguments
        // stays "%3$s".
        if (static_cast<size_t>(token.nNumber) <= arguments.size()) {
            return arguments[static_cast<size_t>(token.nNumber) - 1];
        }
        break;
    case PlaceholderToken::Kind::Unknown: break;
    }
    return strFormat.substr(nPos, token.nLength);
}

}  // namespace

std::string FillPlaceholders(const std::string& strFormat, const std::vector<std::string>& arguments)
{
    std::string strResult;
    size_t nCopied = 0;
    for (size_t nPos = strFormat.find('%'); nPos != std::string::npos; nPos = strFormat.find('%', nCopied)) {
        const PlaceholderToken token = ReadPlaceholderToken(strFormat, nPos);
        strResult.append(strFormat, nCopied, nPos - nCopied);
        strResult += FilledToken(strFormat, nPos, token, arguments);
        // nCopied moves past the whole token, so the next search starts after it and the second
        // '%' of "%%" is not read again.
        nCopied = nPos + token.nLength;
    }
    strResult.append(strFormat, nCopied, std::string::npos);
    return strResult;
}

std::string FormatMessage(int32_t nId, const std::string& strArg)
{
    return FillPlaceholder(LoadMessage(nId), 's', strArg);
}

std::string FormatMessageInt(int32_t nId, int nValue)
{
    return FillPlaceholder(LoadMessage(nId), 'd', std::to_string(nValue));
}

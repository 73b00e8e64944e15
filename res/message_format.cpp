#include "res/message_format.h"

#include "res/messages.h"

std::string FillPlaceholder(const std::string& strFormat, char cConversion, const std::string& strArgument)
{
    std::string strResult;
    strResult.reserve(strFormat.size() + strArgument.size());
    bool bFilled = false;
    for (size_t i = 0; i < strFormat.size(); ++i) {
        const char c = strFormat[i];
        const char cNext = i + 1 < strFormat.size() ? strFormat[i + 1] : '\0';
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

std::string FormatMessage(int32_t nId, const std::string& strArg)
{
    return FillPlaceholder(LoadMessage(nId), 's', strArg);
}

std::string FormatMessageInt(int32_t nId, int nValue)
{
    return FillPlaceholder(LoadMessage(nId), 'd', std::to_string(nValue));
}

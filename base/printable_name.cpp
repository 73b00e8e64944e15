#include "base/printable_name.h"

#include <cstdio>

namespace {

// Length of the well-formed UTF-8 sequence at nAt (continuation bytes checked), 0 when there is none.
size_t Utf8SequenceLength(const std::string& strText, size_t nAt)
{
    const auto nLead = static_cast<unsigned char>(strText[nAt]);
    size_t nLength = 0;
    if (nLead < 0x80)
        nLength = 1;
    else if (nLead >= 0xC2 && nLead <= 0xDF)
        nLength = 2;
    else if (nLead >= 0xE0 && nLead <= 0xEF)
        nLength = 3;
    else if (nLead >= 0xF0 && nLead <= 0xF4)
        nLength = 4;
    if (nLength == 0 || nAt + nLength > strText.size())
        return 0;
    for (size_t k = 1; k < nLength; ++k) {
        if ((static_cast<unsigned char>(strText[nAt + k]) & 0xC0) != 0x80)
            return 0;
    }
    return nLength;
}

// C0 controls, DEL, and the C1 controls U+0080 to U+009F (0xC2 0x80 to 0xC2 0x9F).
bool IsControl(const std::string& strText, size_t nAt, size_t nLength)
{
    const auto nLead = static_cast<unsigned char>(strText[nAt]);
    if (nLength == 1)
        return nLead < 0x20 || nLead == 0x7F;
    return nLength == 2 && nLead == 0xC2 && static_cast<unsigned char>(strText[nAt + 1]) < 0xA0;
}

void AppendEscape(std::string& strOut, unsigned char nByte)
{
    switch (nByte) {
    case '\n': strOut += "\\n"; return;
    case '\r': strOut += "\\r"; return;
    case '\t': strOut += "\\t"; return;
    case '\\': strOut += "\\\\"; return;
    default: break;
    }
    char szEscape[8];
    std::snprintf(szEscape, sizeof szEscape, "\\x%02X", nByte);
    strOut += szEscape;
}

}  // namespace

std::string PrintableFileName(const std::string& strPath)
{
    std::string strOut;
    strOut.reserve(strPath.size());
    for (size_t nAt = 0; nAt < strPath.size();) {
        const size_t nLength = Utf8SequenceLength(strPath, nAt);
        if (nLength == 0 || IsControl(strPath, nAt, nLength) || strPath[nAt] == '\\') {
            // A byte at a time: a C1 control's two bytes, or a byte that starts no sequence.
            const size_t nBytes = nLength == 0 ? 1 : nLength;
            for (size_t k = 0; k < nBytes; ++k)
                AppendEscape(strOut, static_cast<unsigned char>(strPath[nAt + k]));
            nAt += nBytes;
            continue;
        }
        strOut.append(strPath, nAt, nLength);
        nAt += nLength;
    }
    return strOut;
}

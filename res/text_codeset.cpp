/*
 * Parses and compares codeset names, checks that text is well-formed UTF-8 and converts UTF-8 text
 * to another codeset through iconv. TextInCodeset tries an exact conversion first and falls back
 * to transliteration. It refuses a transliterated result that gains question marks.
 */
#include "res/text_codeset.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace {

char LowerAscii(char c)
{
    // Changes only ASCII letters, whatever the current locale.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The converted text, or nothing when iconv cannot open the pair or stops at
// a character it cannot convert.
std::optional<std::string> Converted(const std::string& strText, const std::string& strTarget)
{
    const iconv_t converter = iconv_open(strTarget.c_str(), "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string strResult;
    // iconv's prototype takes a non-const input pointer but only reads through it.
    char* pIn = const_cast<char*>(strText.data());
    size_t nInLeft = strText.size();
    bool bConverted = true;
    // Converts in 256-byte chunks. E2BIG only means the chunk is full, so its bytes are kept and
    // the loop goes on.
    for (;;) {
        char achOut[256];
        char* pOut = achOut;
        size_t nOutLeft = sizeof achOut;
        // Once the input is used up, a call without input ends a shift state.
        const bool bInput = nInLeft > 0;
        const size_t nResult = bInput ? iconv(converter, &pIn, &nInLeft, &pOut, &nOutLeft)
                                      : iconv(converter, nullptr, nullptr, &pOut, &nOutLeft);
        strResult.append(achOut, static_cast<size_t>(pOut - achOut));
        if (nResult == static_cast<size_t>(-1) && errno != E2BIG) {
            bConverted = false;
            break;
        }
        // The loop ends only once a call without input succeeds. For example, 600 bytes into a
        // single-byte codeset take chunks of 256, 256 and 88, then one call without input.
        if (nResult != static_cast<size_t>(-1) && !bInput)
            break;
    }
    iconv_close(converter);
    if (!bConverted)
        return std::nullopt;
    return strResult;
}

}  // namespace

std::string CodesetOfLocaleName(std::string_view strLocale)
{
    const size_t nDot = strLocale.find('.');
    // Without a '.', the name gives no codeset: "C" and "de_DE" give an empty result.
    if (nDot == std::string_view::npos)
        return {};
    const std::string_view strRest = strLocale.substr(nDot + 1);
    // "de_DE.ISO-8859-1@euro" gives "ISO-8859-1". Without an '@', find returns npos and substr
    // keeps the whole rest.
    return std::string(strRest.substr(0, strRest.find('@')));
}

bool IsUtf8Codeset(std::string_view strCodeset)
{
    std::string strLetters;
    for (const char c : strCodeset) {
        // Dashes and underscores are dropped and letters lowered, so "UTF-8", "utf_8" and "Utf8"
        // all become "utf8", while "UTF-16" does not.
        if (c != '-' && c != '_')
            strLetters += LowerAscii(c);
    }
    return strLetters == "utf8";
}

bool IsUtf8Text(std::string_view strText)
{
    const auto* p = reinterpret_cast<const unsigned char*>(strText.data());
    const auto* pEnd = p + strText.size();
    while (p < pEnd) {
        const unsigned char b = *p;
        size_t nMore = 0;
        uint32_t nCode = 0;
        if (b < 0x80) {
            ++p;
            continue;
        }
        // 0xC0 and 0xC1 are left out because they can only start overlong two-byte forms; bytes
        // 0x80 to 0xBF and 0xF5 to 0xFF cannot start a sequence.
        if (b >= 0xC2 && b <= 0xDF) {
            nMore = 1;
            nCode = b & 0x1Fu;
        } else if (b >= 0xE0 && b <= 0xEF) {
            nMore = 2;
            nCode = b & 0x0Fu;
        } else if (b >= 0xF0 && b <= 0xF4) {
            nMore = 3;
            nCode = b & 0x07u;
        } else {
            return false;
        }
        // Fewer bytes remain than the lead byte asks for, so a lone E2 82 at the end of the text
        // fails here.
        if (static_cast<size_t>(pEnd - p) <= nMore)
            return false;
        for (size_t i = 1; i <= nMore; ++i) {
            if ((p[i] & 0xC0u) != 0x80u)
                return false;
            nCode = nCode << 6 | (p[i] & 0x3Fu);
        }
        // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), code points above 0x10FFFF
        // and UTF-16 surrogates.
        const uint32_t nLeast = nMore == 1 ? 0x80u : nMore == 2 ? 0x800u : 0x10000u;
        if (nCode < nLeast || nCode > 0x10FFFFu || (nCode >= 0xD800u && nCode <= 0xDFFFu))
            return false;
        p += nMore + 1;
    }
    return true;
}

std::optional<std::string> TextInCodeset(const std::string& strText, const std::string& strCodeset)
{
    if (std::optional<std::string> exact = Converted(strText, strCodeset))
        return exact;
    std::optional<std::string> transliterated = Converted(strText, strCodeset + "//TRANSLIT");
    // A transliterated result may hold only as many '?' as the text already had. A text with one
    // '?' whose result has two is refused.
    if (!transliterated || std::count(transliterated->begin(), transliterated->end(), '?') >
                               std::count(strText.begin(), strText.end(), '?'))
        return std::nullopt;
    return transliterated;
}

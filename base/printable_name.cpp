#include "base/printable_name.h"

#include <cstdio>

namespace {

unsigned char ByteAt(const std::string& strText, size_t nAt)
{
    return static_cast<unsigned char>(strText[nAt]);
}

// The range the byte after a lead byte must fall in, so that no character is
// written in more bytes than it needs and no surrogate passes for one.
bool SecondByteFits(unsigned char nLead, unsigned char nSecond)
{
    switch (nLead) {
    case 0xE0: return nSecond >= 0xA0 && nSecond <= 0xBF;
    case 0xED: return nSecond >= 0x80 && nSecond <= 0x9F;
    case 0xF0: return nSecond >= 0x90 && nSecond <= 0xBF;
    case 0xF4: return nSecond >= 0x80 && nSecond <= 0x8F;
    default: return (nSecond & 0xC0) == 0x80;
    }
}

// Length of the well-formed UTF-8 sequence at nAt, 0 when there is none.
size_t Utf8SequenceLength(const std::string& strText, size_t nAt)
{
    const unsigned char nLead = ByteAt(strText, nAt);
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
    if (nLength > 1 && !SecondByteFits(nLead, ByteAt(strText, nAt + 1)))
        return 0;
    for (size_t k = 2; k < nLength; ++k) {
        if ((ByteAt(strText, nAt + k) & 0xC0) != 0x80)
            return 0;
    }
    return nLength;
}

// C0 controls, DEL, and the C1 controls U+0080 to U+009F (0xC2 0x80 to 0xC2 0x9F).
bool IsControl(const std::string& strText, size_t nAt, size_t nLength)
{
    const unsigned char nLead = ByteAt(strText, nAt);
    if (nLength == 1)
        return nLead < 0x20 || nLead == 0x7F;
    return nLength == 2 && nLead == 0xC2 && ByteAt(strText, nAt + 1) < 0xA0;
}

// The code point of the three-byte sequence at nAt.
unsigned CodePointOfThree(const std::string& strText, size_t nAt)
{
    return (ByteAt(strText, nAt) & 0x0Fu) << 12 | (ByteAt(strText, nAt + 1) & 0x3Fu) << 6 |
           (ByteAt(strText, nAt + 2) & 0x3Fu);
}

// U+202A to U+202E (embeddings, overrides and their end) and U+2066 to U+2069
// (isolates): they turn the text after them around, so that "invoice\u202Efdp.exe"
// reads as "invoiceexe.pdf".
bool IsBidiControl(const std::string& strText, size_t nAt, size_t nLength)
{
    if (nLength != 3)
        return false;
    const unsigned nCodePoint = CodePointOfThree(strText, nAt);
    return (nCodePoint >= 0x202A && nCodePoint <= 0x202E) || (nCodePoint >= 0x2066 && nCodePoint <= 0x2069);
}

void AppendByteEscape(std::string& strOut, unsigned char nByte)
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

// A whole character as its code point: it is well-formed UTF-8, only not to be
// shown, and U+202E can be looked up where three bytes would look like a broken name.
void AppendCodePointEscape(std::string& strOut, unsigned nCodePoint)
{
    char szEscape[8];
    std::snprintf(szEscape, sizeof szEscape, "\\u%04X", nCodePoint);
    strOut += szEscape;
}

// How the text at nAt is shown: as it is, a byte at a time as escapes (a
// control's bytes, a byte that starts no sequence, a backslash), or as the
// escape of one code point.
enum class PieceKind { AsItIs, ByteEscapes, CodePointEscape };
struct Piece {
    PieceKind kind;
    size_t nLength;  // bytes
};

Piece PieceAt(const std::string& strText, size_t nAt)
{
    const size_t nLength = Utf8SequenceLength(strText, nAt);
    if (nLength == 0)
        return {PieceKind::ByteEscapes, 1};
    if (IsBidiControl(strText, nAt, nLength))
        return {PieceKind::CodePointEscape, nLength};
    if (IsControl(strText, nAt, nLength) || strText[nAt] == '\\')
        return {PieceKind::ByteEscapes, nLength};
    return {PieceKind::AsItIs, nLength};
}

}  // namespace

std::string PrintableFileName(const std::string& strPath)
{
    std::string strOut;
    strOut.reserve(strPath.size());
    for (size_t nAt = 0; nAt < strPath.size();) {
        const Piece piece = PieceAt(strPath, nAt);
        switch (piece.kind) {
        case PieceKind::AsItIs: strOut.append(strPath, nAt, piece.nLength); break;
        case PieceKind::CodePointEscape: AppendCodePointEscape(strOut, CodePointOfThree(strPath, nAt)); break;
        case PieceKind::ByteEscapes:
            for (size_t k = 0; k < piece.nLength; ++k)
                AppendByteEscape(strOut, ByteAt(strPath, nAt + k));
            break;
        }
        nAt += piece.nLength;
    }
    return strOut;
}

bool HasHiddenCharacters(const std::string& strPath)
{
    for (size_t nAt = 0; nAt < strPath.size();) {
        const Piece piece = PieceAt(strPath, nAt);
        if (piece.kind != PieceKind::AsItIs && strPath[nAt] != '\\')
            return true;
        nAt += piece.nLength;
    }
    return false;
}

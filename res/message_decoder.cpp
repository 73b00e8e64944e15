#include <algorithm>
#include <cstddef>
#include <string>

#include "res/message_store.h"
#include "res/message_tables.h"
#include "res/messages.h"

namespace {

// Index of the first occurrence of bSymbol among the table's symbols, -1 when absent.
template <size_t N>
int FindSymbol(const std::array<unsigned char, N>& table, unsigned char bSymbol)
{
    // The last byte is the terminating zero, which no symbol matches.
    const auto itEnd = table.end() - 1;
    const auto it = std::find(table.begin(), itEnd, bSymbol);
    return it == itEnd ? -1 : static_cast<int>(it - table.begin());
}

// An unknown symbol gives the character just before 'A' ('@').
char CapitalFor(const MessageTables& tables, unsigned char bSymbol)
{
    return static_cast<char>('A' + FindSymbol(tables.abCapitals, bSymbol));
}

// A symbol in neither table gives the character just before '0' ('/').
char SmallLetterOrDigitFor(const MessageTables& tables, unsigned char bSymbol)
{
    const int nSmall = FindSymbol(tables.abSmallLetters, bSymbol);
    if (nSmall >= 0) {
        return static_cast<char>('a' + nSmall);
    }
    return static_cast<char>('0' + FindSymbol(tables.abDigits, bSymbol));
}

bool IsLiteralMarker(const MessageTables& tables, unsigned char bSymbol)
{
    return FindSymbol(tables.abLiteralMarkers, bSymbol) >= 0;
}

// The tests run in a fixed order (capital marker, literal markers, small
// letters, digits), and the character after a marker is consumed with it
// without being looked at as a marker itself.
std::string DecodeWithTables(const std::string& strText, const MessageTables& tables)
{
    const size_t nLength = std::min(strText.size(), strText.find('\0'));
    std::string strResult;
    size_t i = 0;
    while (i < nLength) {
        const auto bSymbol = static_cast<unsigned char>(strText[i]);
        const bool bCapital = bSymbol == tables.bCapitalMarker;
        if (bCapital || IsLiteralMarker(tables, bSymbol)) {
            // A marker needs a character after it; a text ending in one has
            // nothing left to decode.
            if (i + 1 >= nLength) {
                break;
            }
            const auto bNext = static_cast<unsigned char>(strText[i + 1]);
            strResult += bCapital ? CapitalFor(tables, bNext) : static_cast<char>(bNext);
            i += 2;
        } else {
            strResult += SmallLetterOrDigitFor(tables, bSymbol);
            i += 1;
        }
    }
    return strResult;
}

}  // namespace

std::string DecodeMessageText(const std::string& strEncoded)
{
    // Rebuilt at every call: nothing of the tables outlives one decoding.
    const MessageTables tables = PrepareMessageTables(kStoredMessageTables);
    return DecodeWithTables(strEncoded, tables);
}

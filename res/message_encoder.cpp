/*
 * Encodes message text with the symbol tables and checks that a set of tables lets every text
 * decode back. Each table is an array whose last byte must be a terminating zero; Symbols views
 * the bytes before it. FindMessageTableFault checks each table in turn, then the capital marker,
 * then the lookup order through FindShadowedSymbol, and returns the first fault found.
 */
#include "res/message_encoder.h"

#include <algorithm>
#include <set>
#include <span>
#include <stdexcept>

namespace {

// A table's symbols, without the terminating zero.
template <size_t N>
std::span<const unsigned char> Symbols(const std::array<unsigned char, N>& table)
{
    return {table.data(), N - 1};
}

bool Contains(std::span<const unsigned char> symbols, unsigned char bSymbol)
{
    return std::find(symbols.begin(), symbols.end(), bSymbol) != symbols.end();
}

bool HasRepeatedSymbol(std::span<const unsigned char> symbols)
{
    // A set drops duplicates, so a set smaller than the span means some symbol occurs twice.
    return std::set<unsigned char>(symbols.begin(), symbols.end()).size() != symbols.size();
}

template <size_t N>
std::string FindFaultInTable(const std::array<unsigned char, N>& table, const char* pszName)
{
    if (table[N - 1] != 0) {
        return std::string(pszName) + " table lacks its terminating zero";
    }
    // A zero symbol would end the encoded text early, since the decoder stops at the first zero
    // byte.
    if (Contains(Symbols(table), 0)) {
        return std::string(pszName) + " table holds a zero symbol";
    }
    if (HasRepeatedSymbol(Symbols(table))) {
        return std::string(pszName) + " table repeats a symbol";
    }
    return {};
}

bool IsMarker(const MessageTables& tables, unsigned char bSymbol)
{
    return bSymbol == tables.bCapitalMarker || Contains(Symbols(tables.abLiteralMarkers), bSymbol);
}

// The decoder looks a byte up as the capital marker, then as a literal marker,
// then among the small letters, then among the digits: a symbol found by an
// earlier test would hide its later meaning.
std::string FindShadowedSymbol(const MessageTables& tables)
{
    // Such a byte would always be read as the capital marker, turning the byte after it into a
    // capital instead of copying it.
    if (Contains(Symbols(tables.abLiteralMarkers), tables.bCapitalMarker)) {
        return "the capital marker is also a literal marker";
    }
    for (unsigned char bSymbol : Symbols(tables.abSmallLetters)) {
        if (IsMarker(tables, bSymbol)) {
            return "a small-letter symbol is also a marker";
        }
    }
    for (unsigned char bSymbol : Symbols(tables.abDigits)) {
        if (IsMarker(tables, bSymbol)) {
            return "a digit symbol is also a marker";
        }
        // Small letters are looked up before digits, so a shared symbol would decode as a letter.
        if (Contains(Symbols(tables.abSmallLetters), bSymbol)) {
            return "a digit symbol is also a small-letter symbol";
        }
    }
    return {};
}

}  // namespace

std::string EncodeMessageText(const std::string& strPlain, const MessageTables& tables)
{
    std::string strEncoded;
    size_t nLiteral = 0;
    for (const char c : strPlain) {
        if (c >= 'A' && c <= 'Z') {
            strEncoded += static_cast<char>(tables.bCapitalMarker);
            // Capitals are indexed by their offset from 'A': 'C' takes abCapitals[2].
            strEncoded += static_cast<char>(tables.abCapitals[c - 'A']);
        } else if (c >= 'a' && c <= 'z') {
            strEncoded += static_cast<char>(tables.abSmallLetters[c - 'a']);
        } else if (c >= '0' && c <= '9') {
            strEncoded += static_cast<char>(tables.abDigits[c - '0']);
        } else if (c == '\0') {
            throw std::invalid_argument("a message text cannot hold a zero byte");
        } else {
            const size_t nMarkers = tables.abLiteralMarkers.size() - 1;
            // The marker count leaves out the terminating zero, and nLiteral % nMarkers cycles
            // through the markers: with 3 markers, the fourth literal byte reuses the first
            // marker.
            strEncoded += static_cast<char>(tables.abLiteralMarkers[nLiteral % nMarkers]);
            // The byte is copied as it is, so a 3-byte UTF-8 character costs 6 encoded bytes.
            strEncoded += c;
            ++nLiteral;
        }
    }
    return strEncoded;
}

std::string FindMessageTableFault(const MessageTables& tables)
{
    for (const std::string& strFault :
         {FindFaultInTable(tables.abCapitals, "capital"), FindFaultInTable(tables.abSmallLetters, "small-letter"),
          FindFaultInTable(tables.abDigits, "digit"), FindFaultInTable(tables.abLiteralMarkers, "literal-marker")}) {
        if (!strFault.empty()) {
            return strFault;
        }
    }
    // A zero capital marker would end the encoded text at its first capital.
    if (tables.bCapitalMarker == 0) {
        return "the capital marker is a zero byte";
    }
    return FindShadowedSymbol(tables);
}

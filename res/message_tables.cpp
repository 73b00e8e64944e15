/*
 * Converts the symbol tables between their stored layout and their decoding layout by copying each
 * array and rotating it. PrepareMessageTables adds a zero byte after each multi-byte table and
 * undoes the stored rotations. ScrambleMessageTables rotates by the same counts in the opposite
 * directions and drops the zero bytes, so each function undoes the other. The rotations act on the
 * symbols alone and leave the terminating zero in place.
 */
#include "res/message_tables.h"

#include <algorithm>
#include <cstdint>

#include "cipher/rotate.h"

namespace {

// N is the stored length; the target's one extra byte is set to the terminating zero.
template <size_t N>
void CopyAndTerminate(const std::array<unsigned char, N>& source, std::array<unsigned char, N + 1>& target)
{
    std::copy(source.begin(), source.end(), target.begin());
    target[N] = 0;
}

template <size_t N>
void CopySymbols(const std::array<unsigned char, N + 1>& source, std::array<unsigned char, N>& target)
{
    // Only the first N of the N + 1 bytes are copied, so the terminating zero is not stored.
    std::copy_n(source.begin(), N, target.begin());
}

// Rotates the symbols only: the terminating zero stays where it is.
template <size_t N>
void RotateSymbolsLeft(std::array<unsigned char, N>& table, int nTimes)
{
    for (int i = 0; i < nTimes; ++i) {
        // Each call rotates one step. N - 1 leaves out the last byte, the zero added by
        // CopyAndTerminate, so 26 of abCapitals' 27 bytes move.
        RotateBufferLeft(table.data(), static_cast<int32_t>(N - 1));
    }
}

template <size_t N>
void RotateSymbolsRight(std::array<unsigned char, N>& table, int nTimes)
{
    for (int i = 0; i < nTimes; ++i) {
        RotateBufferRight(table.data(), static_cast<int32_t>(N - 1));
    }
}

}  // namespace

MessageTables PrepareMessageTables(const StoredMessageTables& stored)
{
    MessageTables tables{};
    CopyAndTerminate(stored.abCapitals, tables.abCapitals);
    RotateSymbolsRight(tables.abCapitals, 1);
    CopyAndTerminate(stored.abSmallLetters, tables.abSmallLetters);
    RotateSymbolsLeft(tables.abSmallLetters, 1);
    CopyAndTerminate(stored.abDigits, tables.abDigits);
    RotateSymbolsRight(tables.abDigits, 2);
    tables.bCapitalMarker = stored.bCapitalMarker;
    // The capital marker is a single byte, so it is rotated directly rather than through the
    // symbol helpers.
    RotateBufferRight(&tables.bCapitalMarker, 1);
    CopyAndTerminate(stored.abLiteralMarkers, tables.abLiteralMarkers);
    RotateSymbolsLeft(tables.abLiteralMarkers, 2);
    return tables;
}

StoredMessageTables ScrambleMessageTables(const MessageTables& tables)
{
    MessageTables work = tables;
    // Each table is rotated in the opposite direction by the same count as in
    // PrepareMessageTables, so preparing the result gives back the given tables.
    RotateSymbolsLeft(work.abCapitals, 1);
    RotateSymbolsRight(work.abSmallLetters, 1);
    RotateSymbolsLeft(work.abDigits, 2);
    RotateBufferLeft(&work.bCapitalMarker, 1);
    RotateSymbolsRight(work.abLiteralMarkers, 2);

    StoredMessageTables stored{};
    CopySymbols(work.abCapitals, stored.abCapitals);
    CopySymbols(work.abSmallLetters, stored.abSmallLetters);
    CopySymbols(work.abDigits, stored.abDigits);
    stored.bCapitalMarker = work.bCapitalMarker;
    CopySymbols(work.abLiteralMarkers, stored.abLiteralMarkers);
    return stored;
}

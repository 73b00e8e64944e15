#pragma once
#include <array>

// The five symbol tables of the message encoding.
//
// The program stores them scrambled: each table is kept rotated by a bit or two
// (as one big-endian number), and every decoding call undoes that into its own
// scratch copy. The encoder works the other way round: it starts from the
// readable tables and scrambles them for storage.

// The five arrays as the program stores them.
struct StoredMessageTables {
    std::array<unsigned char, 26> abCapitals;
    std::array<unsigned char, 26> abSmallLetters;
    std::array<unsigned char, 10> abDigits;
    unsigned char bCapitalMarker;
    std::array<unsigned char, 14> abLiteralMarkers;

    bool operator==(const StoredMessageTables&) const = default;
};

// The tables ready for decoding: the symbol at index k stands for the k-th
// capital, small letter or digit. Each multi-byte table keeps a zero byte
// behind its symbols, so that it also reads as a zero-terminated string.
struct MessageTables {
    std::array<unsigned char, 27> abCapitals;
    std::array<unsigned char, 27> abSmallLetters;
    std::array<unsigned char, 11> abDigits;
    unsigned char bCapitalMarker;
    std::array<unsigned char, 15> abLiteralMarkers;

    bool operator==(const MessageTables&) const = default;
};

// Rotations applied when the tables are prepared for decoding:
// capitals one right, small letters one left, digits two right, the capital
// marker one right, literal markers two left.
MessageTables PrepareMessageTables(const StoredMessageTables& stored);

// The inverse, for the encoder: the arrays to store for the given tables.
StoredMessageTables ScrambleMessageTables(const MessageTables& tables);

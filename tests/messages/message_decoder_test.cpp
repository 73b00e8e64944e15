/*
 * Checks the message text decoder and its tables. Every byte from 1 to 255 must survive encoding
 * and decoding, odd encoded inputs must decode to fixed results, and unknown ids must load as
 * empty text. Table preparation must rotate bits as shown and be undone by ScrambleMessageTables,
 * and FindMessageTableFault must catch each broken table. The fixture prepares the stored tables
 * for each test and finds marker bytes or bytes in no table, so the cases do not depend on the
 * tables' values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>

#include "res/message_encoder.h"
#include "res/message_store.h"
#include "res/message_symbols.h"
#include "res/message_tables.h"
#include "res/messages.h"

namespace {

// Works with the tables the program itself decodes with.
class MessageDecoder : public ::testing::Test {
protected:
    // Each test builds its own prepared copy of kStoredMessageTables.
    MessageTables tables = PrepareMessageTables(kStoredMessageTables);

    std::string Encode(const std::string& strPlain) const { return EncodeMessageText(strPlain, tables); }
    char CapitalMarker() const { return static_cast<char>(tables.bCapitalMarker); }
    char LiteralMarker(size_t nIndex) const { return static_cast<char>(tables.abLiteralMarkers[nIndex]); }

    // Linear search of the first nCount bytes; the callers pass 14 for literal markers, 26 for
    // small letters or capitals and 10 for digits.
    bool InTable(const unsigned char* pBegin, size_t nCount, int nByte) const
    {
        return std::find(pBegin, pBegin + nCount, nByte) != pBegin + nCount;
    }

    // A byte that is neither a marker nor a letter or digit symbol.
    char UnknownSymbol() const
    {
        // Starts at 1 because a zero byte ends an encoded text instead of standing for a symbol.
        for (int nByte = 1; nByte < 256; ++nByte) {
            if (nByte != tables.bCapitalMarker && !InTable(tables.abLiteralMarkers.data(), 14, nByte) &&
                !InTable(tables.abSmallLetters.data(), 26, nByte) && !InTable(tables.abDigits.data(), 10, nByte)) {
                return static_cast<char>(nByte);
            }
        }
        // Reached only if the tables cover every non-zero byte, which would leave the "symbol in
        // no table" case impossible to build.
        throw std::logic_error("every byte is a symbol");
    }

    // A byte that is not in the capital table.
    char UnknownCapitalSymbol() const
    {
        for (int nByte = 1; nByte < 256; ++nByte) {
            if (!InTable(tables.abCapitals.data(), 26, nByte)) {
                return static_cast<char>(nByte);
            }
        }
        throw std::logic_error("every byte is a capital symbol");
    }
};

TEST_F(MessageDecoder, StoredTablesAreTheChosenOnesAndUsable)
{
    // An empty result means no fault was found.
    EXPECT_EQ(FindMessageTableFault(tables), "");
    EXPECT_TRUE(tables == ChosenMessageTables());
}

TEST_F(MessageDecoder, EveryByteSurvivesEncodingAndDecoding)
{
    std::string strPlain;
    // Zero is left out because the encoder refuses it.
    for (int nByte = 1; nByte < 256; ++nByte) {
        strPlain += static_cast<char>(nByte);
    }
    strPlain += "Zelta Crypt \xC3\xA9t\xC3\xA9 0123456789";
    EXPECT_EQ(DecodeMessageText(Encode(strPlain)), strPlain);
}

TEST_F(MessageDecoder, EncoderRefusesAZeroByte)
{
    // The length 3 keeps the embedded zero; built from the literal alone, the string would stop
    // after 'a'.
    EXPECT_THROW(Encode(std::string("a\0b", 3)), std::invalid_argument);
}

TEST_F(MessageDecoder, DecodesEdgeCases)
{
    const char cm = CapitalMarker();
    // The expected results show the rules: a literal marker passes the next byte through
    // unchanged, a capital marker followed by a byte that is no capital gives '@', a byte in no
    // table gives '/', and a marker at the end of the text is dropped.
    const struct {
        const char* pszWhat;
        std::string strEncoded;
        std::string strExpected;
    } cases[] = {
        {"empty text", "", ""},
        {"literal marker then capital marker", {LiteralMarker(0), cm}, {cm}},
        {"literal marker then another literal marker", {LiteralMarker(3), LiteralMarker(4)}, {LiteralMarker(4)}},
        {"only literal-marker pairs",
         {LiteralMarker(0), 'x', LiteralMarker(1), cm, LiteralMarker(13), LiteralMarker(2)},
         {'x', cm, LiteralMarker(2)}},
        {"capital marker then a symbol not in the capital table", {cm, UnknownCapitalSymbol()}, "@"},
        {"capital marker then capital marker", {cm, cm}, "@"},
        {"symbol in no table", Encode("a") + UnknownSymbol() + Encode("b"), "a/b"},
        {"text ending in a capital marker", Encode("ab") + cm, "ab"},
        {"text ending in a literal marker", Encode("ab") + LiteralMarker(5), "ab"},
        {"a lone marker", {cm}, ""},
        {"zero byte ends the text", Encode("ab") + std::string(1, '\0') + Encode("cd"), "ab"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.pszWhat);
        EXPECT_EQ(DecodeMessageText(test.strEncoded), test.strExpected);
    }
}

TEST(LoadMessage, UnknownIdsGiveEmptyText)
{
    // 2012 is the gap in the first range of ids, and the others fall outside the catalogue's
    // ranges or sit at the int32_t limits.
    for (const int32_t nId : {2012, 0, -1, 1999, 2018, 2999, 4000, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(nId);
        EXPECT_EQ(LoadMessage(nId), "");
    }
}

// Preparation rotates each table by its own amount and direction, carries
// bits across bytes and around the ends, and leaves the terminating zero.
TEST(MessageTables, PreparationRotatesEachTableItsOwnWay)
{
    // Capitals rotate one bit right, so byte 0's 0x01 enters byte 1 as 0x80 and the last byte's
    // 0x01 wraps into byte 0 as 0x80; literal markers rotate two left, so both bits of 0xC0 leave
    // byte 0 and wrap into byte 13 as 0x03.
    StoredMessageTables stored{};
    stored.abCapitals.front() = 0x01;
    stored.abCapitals.back() = 0x01;
    stored.abSmallLetters.front() = 0x80;
    stored.abSmallLetters.back() = 0x80;
    stored.abDigits.front() = 0x01;
    stored.abDigits.back() = 0x01;
    stored.bCapitalMarker = 0x01;
    stored.abLiteralMarkers.front() = 0xC0;

    MessageTables expected{};
    expected.abCapitals[0] = 0x80;  // one right
    expected.abCapitals[1] = 0x80;
    expected.abSmallLetters[24] = 0x01;  // one left
    expected.abSmallLetters[25] = 0x01;
    expected.abDigits[0] = 0x40;  // two right
    expected.abDigits[1] = 0x40;
    expected.bCapitalMarker = 0x80;       // one right
    expected.abLiteralMarkers[0] = 0x00;  // two left: both bits wrap
    expected.abLiteralMarkers[13] = 0x03;

    const MessageTables prepared = PrepareMessageTables(stored);
    EXPECT_TRUE(prepared == expected);
    // Scrambling the prepared tables must give the stored ones back, so the two steps undo each
    // other.
    EXPECT_TRUE(ScrambleMessageTables(prepared) == stored);
}

TEST(MessageTables, FaultsAreFound)
{
    const struct {
        const char* pszWhat;
        void (*pBreak)(MessageTables&);
    } cases[] = {
        {"zero symbol", [](MessageTables& t) { t.abDigits[3] = 0; }},
        {"missing terminator", [](MessageTables& t) { t.abCapitals[26] = 1; }},
        {"repeated symbol", [](MessageTables& t) { t.abCapitals[1] = t.abCapitals[0]; }},
        {"zero capital marker", [](MessageTables& t) { t.bCapitalMarker = 0; }},
        {"capital marker is a literal marker", [](MessageTables& t) { t.bCapitalMarker = t.abLiteralMarkers[7]; }},
        {"small letter is the capital marker", [](MessageTables& t) { t.abSmallLetters[4] = t.bCapitalMarker; }},
        {"digit is a literal marker", [](MessageTables& t) { t.abDigits[9] = t.abLiteralMarkers[0]; }},
        {"digit is a small letter", [](MessageTables& t) { t.abDigits[0] = t.abSmallLetters[25]; }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.pszWhat);
        // A fresh copy of the chosen tables each time, so each case carries exactly one fault.
        MessageTables tables = ChosenMessageTables();
        test.pBreak(tables);
        EXPECT_NE(FindMessageTableFault(tables), "");
    }
}

}  // namespace

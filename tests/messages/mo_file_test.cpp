// The reader of compiled catalogues: what it finds in a well-formed one, in
// either byte order, and that a damaged or forged one is refused as a whole
// without a read outside its bytes (the sanitizer build runs these too).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "res/mo_file.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Writes nWord as four bytes starting at nAt, lowest byte first unless bBigEndian is set; for
// example 0x950412de little-endian gives de 12 04 95. It indexes rather than appends, so bytes
// must already reach nAt + 4.
void PutWord(std::vector<unsigned char>& bytes, size_t nAt, uint32_t nWord, bool bBigEndian)
{
    for (int i = 0; i < 4; ++i) {
        // Big-endian puts bits 24 to 31 in the first byte, little-endian bits 0 to 7.
        const int nShift = bBigEndian ? 24 - 8 * i : 8 * i;
        bytes[nAt + static_cast<size_t>(i)] = static_cast<unsigned char>(nWord >> nShift);
    }
}

// A catalogue as msgfmt lays one out: the header, the originals' table, the
// translations' table, then the strings, each with its zero byte. entries must
// be sorted by original.
std::vector<unsigned char> MoBytes(const Entries& entries, bool bBigEndian = false)
{
    const size_t nCount = entries.size();
    const size_t nOriginals = 28;
    // The header is seven words (28 bytes) and each table entry is a length word and an offset
    // word. For the four kEntries the originals' table starts at 28, the translations' table at
    // 60, and the strings at 92.
    const size_t nTranslations = nOriginals + 8 * nCount;
    std::vector<unsigned char> bytes(nTranslations + 8 * nCount);
    PutWord(bytes, 0, 0x950412de, bBigEndian);
    // The revision word and the last two header words stay zero, so the catalogue has no hash
    // table.
    PutWord(bytes, 8, static_cast<uint32_t>(nCount), bBigEndian);
    PutWord(bytes, 12, static_cast<uint32_t>(nOriginals), bBigEndian);
    PutWord(bytes, 16, static_cast<uint32_t>(nTranslations), bBigEndian);
    auto append = [&](size_t nTable, size_t nIndex, const std::string& strText) {
        PutWord(bytes, nTable + 8 * nIndex, static_cast<uint32_t>(strText.size()), bBigEndian);
        // The offset is taken before the insert, so it points at the text's first byte. The length
        // leaves out the zero byte pushed after it.
        PutWord(bytes, nTable + 8 * nIndex + 4, static_cast<uint32_t>(bytes.size()), bBigEndian);
        bytes.insert(bytes.end(), strText.begin(), strText.end());
        bytes.push_back(0);
    };
    // Each original's string is written just before its translation's string.
    for (size_t i = 0; i < nCount; ++i) {
        append(nOriginals, i, entries[i].first);
        append(nTranslations, i, entries[i].second);
    }
    return bytes;
}

// Sorted by byte value: the empty original, which carries the header, comes first, and upper-case
// MSG_ comes before lower-case "file". \x04 joins a context to its text. The last original and its
// translation each hold two forms joined by a zero byte, and the explicit lengths keep both.
const Entries kEntries = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"MSG_CLOSE\x04&Close", "&Schlie\xC3\x9F"
                            "en"},
    {"MSG_ENCRYPT\x04&Encrypt", "&Verschl\xC3\xBCsseln"},
    {std::string("file\0files", 10), std::string("Datei\0Dateien", 13)},
};

TEST(MoFile, FindsTranslationsByContextAndText)
{
    for (const bool bBigEndian : {false, true}) {
        SCOPED_TRACE(bBigEndian ? "big-endian" : "little-endian");
        const std::vector<unsigned char> bytes = MoBytes(kEntries, bBigEndian);
        const CMoFile catalogue(bytes);
        ASSERT_TRUE(catalogue.IsValid());
        // The header entry counts as one of the four.
        EXPECT_EQ(catalogue.Count(), 4U);
        EXPECT_EQ(catalogue.Find("MSG_ENCRYPT\x04&Encrypt"), "&Verschl\xC3\xBCsseln");
        EXPECT_EQ(catalogue.Find("MSG_CLOSE\x04&Close"), "&Schlie\xC3\x9F"
                                                         "en");
        // Only the text before the original's first zero byte is matched, and only the
        // translation's first form comes back.
        EXPECT_EQ(catalogue.Find("file"), "Datei");  // a plural's first form
        // A text without its context matches nothing.
        EXPECT_EQ(catalogue.Find("&Encrypt"), std::nullopt);
        EXPECT_EQ(catalogue.Find("MSG_DECRYPT\x04&Decrypt"), std::nullopt);
        EXPECT_EQ(catalogue.Original(1), "MSG_CLOSE\x04&Close");
        // An index past the last entry gives an empty string.
        EXPECT_EQ(catalogue.Translation(9), "");
    }
}

// The offset of entry nIndex's length word in the originals' table. For nIndex = 4 it is 60, where
// the translations' table starts.
size_t OriginalEntry(size_t nIndex)
{
    return 28 + 8 * nIndex;
}

TEST(MoFile, RefusesDamagedCatalogues)
{
    const std::vector<unsigned char> good = MoBytes(kEntries);
    const size_t nTranslations = OriginalEntry(kEntries.size());
    const struct {
        const char* pszName;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty", {}},
        {"cut inside the header", std::vector<unsigned char>(good.begin(), good.begin() + 20)},
        {"cut inside the tables", std::vector<unsigned char>(good.begin(), good.begin() + 60)},
        {"cut before the last zero byte", std::vector<unsigned char>(good.begin(), good.end() - 1)},
        {"another magic number",
         [&] {
             auto b = good;
             // Flipping the lowest bit of the first byte changes the magic number.
             b[0] ^= 1;
             return b;
         }()},
        {"a major revision it does not know",
         [&] {
             auto b = good;
             // Major revision 2, in the upper half of the revision word.
             PutWord(b, 4, 0x20000, false);
             return b;
         }()},
        {"more entries than bytes",
         [&] {
             auto b = good;
             // At 8 bytes an entry, 0x20000000 entries need far more table than the buffer holds.
             PutWord(b, 8, 0x20000000, false);
             return b;
         }()},
        {"the most entries a word holds",
         [&] {
             auto b = good;
             // Eight times this count does not fit in 32 bits.
             PutWord(b, 8, 0xFFFFFFFF, false);
             return b;
         }()},
        {"a table past the end",
         [&] {
             auto b = good;
             // The translations' table offset lies so near the top of 32 bits that adding the
             // table's size wraps around.
             PutWord(b, 16, 0xFFFFFFF0, false);
             return b;
         }()},
        {"a string past the end",
         [&] {
             auto b = good;
             // The offset word of the third original.
             PutWord(b, OriginalEntry(2) + 4, 0xFFFFFFF0, false);
             return b;
         }()},
        {"a length past the end",
         [&] {
             auto b = good;
             // The length word of the second translation.
             PutWord(b, nTranslations + 8, 0xFFFFFFFF, false);
             return b;
         }()},
        {"a string without its zero byte",
         [&] {
             auto b = good;
             // The second original is 16 bytes long, so a length of 3 ends where there is no zero
             // byte.
             PutWord(b, OriginalEntry(1), 3, false);
             return b;
         }()},
        {"originals out of order", MoBytes({{"b", "B"}, {"a", "A"}})},
        {"an original twice", MoBytes({{"a", "A"}, {"a", "B"}})},
    };
    // A refused catalogue answers every question as an empty one would.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.pszName);
        const CMoFile catalogue(test.bytes);
        EXPECT_FALSE(catalogue.IsValid());
        EXPECT_EQ(catalogue.Count(), 0U);
        EXPECT_EQ(catalogue.Find("MSG_ENCRYPT\x04&Encrypt"), std::nullopt);
        EXPECT_EQ(catalogue.Original(0), "");
    }
}

TEST(MoFile, TakesAnEmptyCatalogue)
{
    // A header and nothing else. It is valid, but with no header entry even the empty original is
    // not found.
    const std::vector<unsigned char> bytes = MoBytes({});
    const CMoFile catalogue(bytes);
    EXPECT_TRUE(catalogue.IsValid());
    EXPECT_EQ(catalogue.Find(""), std::nullopt);
}

}  // namespace

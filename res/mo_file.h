#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// A compiled gettext catalogue (a .mo file) read in place: a header, then a
// table of original strings and a table of their translations, each entry a
// length and an offset, in either byte order. Every entry is checked when the
// catalogue is read: one that points outside the bytes, lacks its closing zero
// byte or breaks the originals' sorted order makes the whole catalogue
// unusable, so that a damaged or forged one is never read out of bounds. The
// optional hash table is not used.
class CMoFile {
public:
    // bytes must outlive the object.
    explicit CMoFile(std::span<const unsigned char> bytes);

    bool IsValid() const { return m_bValid; }
    // The entries, the header's (an empty original) included; 0 when not valid.
    size_t Count() const { return m_bValid ? m_nCount : 0; }
    // Entry nIndex: its original ("context\x04text" for one with a context) and
    // its translation, each up to its first zero byte (a plural's first form).
    std::string_view Original(size_t nIndex) const;
    std::string_view Translation(size_t nIndex) const;

    // The translation of strOriginal, when the catalogue has one.
    std::optional<std::string_view> Find(std::string_view strOriginal) const;

private:
    uint32_t Word(uint64_t nOffset) const;
    // The string of a table's entry nIndex, up to its first zero byte.
    std::string_view EntryString(uint64_t nTable, size_t nIndex) const;
    bool ReadHeader();
    bool EntryFits(uint64_t nTable, size_t nIndex) const;
    bool EntriesFit() const;
    bool OriginalsSorted() const;

    std::span<const unsigned char> m_bytes;
    bool m_bBigEndian = false;
    bool m_bValid = false;
    size_t m_nCount = 0;
    uint64_t m_nOriginals = 0;     // offset of the originals' table
    uint64_t m_nTranslations = 0;  // offset of the translations' table
};

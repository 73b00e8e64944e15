/*
 * Checks a .mo catalogue once, in the constructor, and then looks up translations by binary search
 * over its originals. ReadHeader finds the byte order and the two tables. EntriesFit checks that
 * every string lies inside the bytes with its zero byte, and OriginalsSorted checks the order that
 * Find relies on. Each check runs only when the ones before it passed, so the later checks read
 * only offsets already checked. Every string returned is a view into the caller's bytes.
 */
#include "res/mo_file.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kMagic = 0x950412de;
constexpr uint64_t kHeaderSize = 28;
constexpr uint64_t kEntrySize = 8;  // a length and an offset

}  // namespace

CMoFile::CMoFile(std::span<const unsigned char> bytes) : m_bytes(bytes)
{
    m_bValid = ReadHeader() && EntriesFit() && OriginalsSorted();
}

uint32_t CMoFile::Word(uint64_t nOffset) const
{
    // Reads the four bytes at nOffset in the file's byte order; callers must first make sure those
    // bytes lie inside the buffer.
    const unsigned char* p = m_bytes.data() + nOffset;
    if (m_bBigEndian)
        return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
    return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | uint32_t{p[0]};
}

// The magic number tells the byte order; a major revision above 1 is a format
// this reader does not know (1 adds strings it leaves aside).
bool CMoFile::ReadHeader()
{
    if (m_bytes.size() < kHeaderSize)
        return false;
    // Little-endian is tried first. When it does not match, the same word is read big-endian, and
    // a file matching neither order is refused.
    if (Word(0) != kMagic) {
        m_bBigEndian = true;
        if (Word(0) != kMagic)
            return false;
    }
    // The high half of the revision word is the major revision.
    if (Word(4) >> 16 > 1)
        return false;
    m_nCount = Word(8);
    m_nOriginals = Word(12);
    m_nTranslations = Word(16);
    const uint64_t nTableSize = uint64_t{m_nCount} * kEntrySize;
    // The sums are done in 64 bits: a count of 0xFFFFFFFF gives a table of about 34 billion bytes,
    // which cannot wrap, so the test refuses it.
    return m_nOriginals + nTableSize <= m_bytes.size() && m_nTranslations + nTableSize <= m_bytes.size();
}

// The string lies inside the bytes and ends with a zero byte.
bool CMoFile::EntryFits(uint64_t nTable, size_t nIndex) const
{
    const uint64_t nEntry = nTable + nIndex * kEntrySize;
    const uint64_t nLength = Word(nEntry);
    const uint64_t nOffset = Word(nEntry + 4);
    // The comparison is strict so that the byte after the string exists. A 3-byte string at offset
    // 100 needs at least 104 bytes, with byte 103 zero.
    return nOffset + nLength < m_bytes.size() && m_bytes[nOffset + nLength] == 0;
}

bool CMoFile::EntriesFit() const
{
    for (size_t i = 0; i < m_nCount; ++i) {
        if (!EntryFits(m_nOriginals, i) || !EntryFits(m_nTranslations, i))
            return false;
    }
    return true;
}

// Find searches by halves: the originals must be in strictly increasing order.
bool CMoFile::OriginalsSorted() const
{
    for (size_t i = 1; i < m_nCount; ++i) {
        // Uses the same string_view order as Find; two equal originals also fail here.
        if (!(EntryString(m_nOriginals, i - 1) < EntryString(m_nOriginals, i)))
            return false;
    }
    return true;
}

std::string_view CMoFile::EntryString(uint64_t nTable, size_t nIndex) const
{
    const uint64_t nEntry = nTable + nIndex * kEntrySize;
    const auto* pszString = reinterpret_cast<const char*>(m_bytes.data() + Word(nEntry + 4));
    // strnlen stops at the first zero byte within the stated length, so a plural's later forms are
    // left out.
    return {pszString, strnlen(pszString, Word(nEntry))};
}

std::string_view CMoFile::Original(size_t nIndex) const
{
    return nIndex < Count() ? EntryString(m_nOriginals, nIndex) : std::string_view();
}

std::string_view CMoFile::Translation(size_t nIndex) const
{
    return nIndex < Count() ? EntryString(m_nTranslations, nIndex) : std::string_view();
}

std::optional<std::string_view> CMoFile::Find(std::string_view strOriginal) const
{
    size_t nLow = 0;
    size_t nHigh = Count();
    while (nLow < nHigh) {
        // Searches the half-open range [nLow, nHigh); this form of the midpoint cannot overflow.
        const size_t nMiddle = nLow + (nHigh - nLow) / 2;
        const std::string_view strEntry = Original(nMiddle);
        if (strEntry == strOriginal)
            return Translation(nMiddle);
        if (strEntry < strOriginal)
            nLow = nMiddle + 1;
        else
            nHigh = nMiddle;
    }
    return std::nullopt;
}

#include "format/recorded_password.h"

#include <algorithm>

#include "base/secure_wipe.h"
#include "format/password_encoding.h"

namespace {

// CP874 is glibc's name for the Thai code page with the old platform's
// additions (euro, quotes, dashes at 0x80 to 0x9F); CP936 stands for GBK, CP949
// for UHC and CP950 for Big5 with the euro.
const PasswordCodePage kCodePages[] = {
    {1252, "CP1252"}, {1250, "CP1250"}, {1251, "CP1251"}, {1253, "CP1253"}, {1254, "CP1254"},
    {1255, "CP1255"}, {1256, "CP1256"}, {1257, "CP1257"}, {1258, "CP1258"}, {874, "CP874"},
    {932, "CP932"},   {936, "CP936"},   {949, "CP949"},   {950, "CP950"},
};

// Each code page above keeps the characters 0x01 to 0x7F as they are (the tests
// hold them to it): a password of those alone is the same bytes in every one of
// them, so that only the bytes as typed can match. Trying the code pages would
// load and unload a converter module for each, on every wrong password.
bool SameInEveryCodePage(const std::string& strTyped)
{
    return std::all_of(strTyped.begin(), strTyped.end(), [](char c) {
        const auto nByte = static_cast<unsigned char>(c);
        return nByte >= 0x01 && nByte <= 0x7F;
    });
}

// The password's characters in one code page, wiped when it goes away.
class CEncodedPassword {
public:
    CEncodedPassword(const std::string& strTyped, const PasswordCodePage& codePage)
        : m_bEncoded(EncodePassword(strTyped, codePage.pszEncoding, m_strBytes))
    {
    }
    ~CEncodedPassword() { SecureWipe(m_strBytes); }
    CEncodedPassword(const CEncodedPassword&) = delete;
    CEncodedPassword& operator=(const CEncodedPassword&) = delete;

    // False when the code page lacks one of the characters (or they are no UTF-8).
    bool Encoded() const { return m_bEncoded; }
    const std::string& Bytes() const { return m_strBytes; }

private:
    std::string m_strBytes;
    bool m_bEncoded;
};

}  // namespace

std::span<const PasswordCodePage> PasswordCodePages()
{
    return kCodePages;
}

RecordedPasswordMatch MatchRecordedPassword(const std::string& strTyped, const std::string& strRecorded)
{
    if (strTyped == strRecorded)
        return {true, 0};
    if (SameInEveryCodePage(strTyped))
        return {};
    for (const PasswordCodePage& codePage : kCodePages) {
        const CEncodedPassword encoded(strTyped, codePage);
        if (encoded.Encoded() && encoded.Bytes() == strRecorded)
            return {true, codePage.nNumber};
    }
    return {};
}

size_t ShortestPasswordEncoding(const std::string& strTyped)
{
    size_t nShortest = strTyped.size();
    if (SameInEveryCodePage(strTyped))
        return nShortest;
    for (const PasswordCodePage& codePage : kCodePages) {
        const CEncodedPassword encoded(strTyped, codePage);
        if (encoded.Encoded())
            nShortest = std::min(nShortest, encoded.Bytes().size());
    }
    return nShortest;
}

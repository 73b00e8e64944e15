#include "format/password_encoding.h"

#include <iconv.h>

#include <map>
#include <mutex>

#include "base/secure_wipe.h"

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// 0x01 to 0x7F, which every code page a password may be in writes as they are.
std::string AsciiCharacters()
{
    std::string strAscii;
    for (int c = 1; c < 0x80; ++c)
        strAscii += static_cast<char>(c);
    return strAscii;
}

// Opening a converter loads its module and closing the last one unloads it again:
// matching a password against every code page did that fourteen times per try.
// A converter for an encoding that keeps ASCII as it is (every code page a
// password may be in) is opened once and kept for the life of the process; a
// conversion holds the lock, since a converter carries its shift state. Others
// (UTF-16 and the like, which write a byte order mark on a converter's first use
// only) get a fresh converter each time, as before.
class CConverters {
public:
    // All of strText in strEncoding into pOut; false when the encoding cannot be
    // opened, on a character it lacks, bytes that are no UTF-8, or an output that
    // does not fit.
    bool Convert(const std::string& strEncoding, const std::string& strText, char* pOut, size_t nRoom, size_t& nWritten)
    {
        // No name is the locale's encoding to iconv, which is no choice the user made.
        if (strEncoding.empty() || strEncoding.find('/') != std::string::npos)
            return false;
        const std::lock_guard lock(m_mutex);
        const iconv_t kept = KeptConverter(strEncoding);
        if (kept == kNoConverter)
            return ConvertFresh(strEncoding, strText, pOut, nRoom, nWritten);
        const bool bConverted = ConvertWith(kept, strText, pOut, nRoom, nWritten);
        Scrub(kept, strText.size());
        return bConverted;
    }

private:
    // The converter kept for an encoding that keeps ASCII, opened on first use;
    // kNoConverter for any other encoding, or one iconv does not know.
    iconv_t KeptConverter(const std::string& strEncoding)
    {
        const auto kept = m_kept.find(strEncoding);
        if (kept != m_kept.end())
            return kept->second;
        const iconv_t converter = iconv_open(strEncoding.c_str(), "UTF-8");
        if (converter == kNoConverter)
            return kNoConverter;
        if (!KeepsAscii(converter)) {
            iconv_close(converter);
            return kNoConverter;
        }
        m_kept.emplace(strEncoding, converter);
        return converter;
    }

    static bool ConvertFresh(const std::string& strEncoding, const std::string& strText, char* pOut, size_t nRoom,
                             size_t& nWritten)
    {
        const iconv_t converter = iconv_open(strEncoding.c_str(), "UTF-8");
        if (converter == kNoConverter)
            return false;
        const bool bConverted = ConvertWith(converter, strText, pOut, nRoom, nWritten);
        iconv_close(converter);
        return bConverted;
    }

    static bool ConvertWith(iconv_t converter, const std::string& strText, char* pOut, size_t nRoom, size_t& nWritten)
    {
        const auto nFailed = static_cast<size_t>(-1);
        // Whatever the last conversion left (a failure mid-way may leave a shift
        // state), this one starts from the initial state.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        // iconv's prototype takes a non-const input pointer but only reads through it.
        char* pIn = const_cast<char*>(strText.data());
        size_t nInLeft = strText.size();
        size_t nOutLeft = nRoom;
        if (iconv(converter, &pIn, &nInLeft, &pOut, &nOutLeft) == nFailed || nInLeft != 0)
            return false;
        // An encoding with shift states ends in its initial state, as a whole
        // string of it does.
        if (iconv(converter, nullptr, nullptr, &pOut, &nOutLeft) == nFailed)
            return false;
        nWritten = nRoom - nOutLeft;
        return true;
    }

    // A converter of several steps keeps the characters it passed between them in
    // buffers of its own. Converting as many spaces overwrites them, so that a
    // password does not stay in a converter kept for the life of the process.
    static void Scrub(iconv_t converter, size_t nLength)
    {
        const std::string strSpaces(nLength, ' ');
        CWipedBytes scratch(nLength + 16);
        size_t nWritten = 0;
        ConvertWith(converter, strSpaces, reinterpret_cast<char*>(scratch.Data()), scratch.Size(), nWritten);
    }

    // Whether a converter writes the characters 0x01 to 0x7F as they are.
    static bool KeepsAscii(iconv_t converter)
    {
        const std::string strAscii = AsciiCharacters();
        std::string strOut(strAscii.size() + 16, '\0');
        size_t nWritten = 0;
        return ConvertWith(converter, strAscii, strOut.data(), strOut.size(), nWritten) &&
               strOut.compare(0, nWritten, strAscii) == 0 && nWritten == strAscii.size();
    }

    std::mutex m_mutex;
    std::map<std::string, iconv_t> m_kept;
};

// Never destroyed: a job may still be converting on its thread while the process exits.
CConverters& Converters()
{
    static auto* pConverters = new CConverters;
    return *pConverters;
}

}  // namespace

bool EncodePassword(const std::string& strText, const std::string& strEncoding, std::string& strBytes)
{
    SecureWipe(strBytes);
    // Four bytes for each byte of UTF-8 hold UTF-32 of ASCII, the widest case;
    // the rest is room for a byte order mark or a final shift sequence.
    CWipedBytes output(4 * strText.size() + 16);
    size_t nWritten = 0;
    if (!Converters().Convert(strEncoding, strText, reinterpret_cast<char*>(output.Data()), output.Size(), nWritten))
        return false;
    strBytes.assign(reinterpret_cast<const char*>(output.Data()), nWritten);
    return true;
}

bool IsPasswordEncoding(const std::string& strEncoding)
{
    const std::string strAscii = AsciiCharacters();
    std::string strBytes;
    return EncodePassword(strAscii, strEncoding, strBytes) && strBytes == strAscii;
}

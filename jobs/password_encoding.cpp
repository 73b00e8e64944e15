#include "jobs/password_encoding.h"

#include <iconv.h>

#include "cipher/secure_wipe.h"

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// One conversion from UTF-8, closed with the object.
class CConverter {
public:
    // No name is the locale's encoding to iconv, which is no choice the user made.
    explicit CConverter(const std::string& strEncoding)
        : m_converter(strEncoding.empty() || strEncoding.find('/') != std::string::npos
                          ? kNoConverter
                          : iconv_open(strEncoding.c_str(), "UTF-8"))
    {
    }
    ~CConverter()
    {
        if (m_converter != kNoConverter)
            iconv_close(m_converter);
    }
    CConverter(const CConverter&) = delete;
    CConverter& operator=(const CConverter&) = delete;

    bool Opened() const { return m_converter != kNoConverter; }

    // All of strText into pOut; false on a character the encoding lacks, bytes
    // that are no UTF-8, or an output that does not fit.
    bool Convert(const std::string& strText, char* pOut, size_t nRoom, size_t& nWritten)
    {
        // iconv's prototype takes a non-const input pointer but only reads through it.
        char* pIn = const_cast<char*>(strText.data());
        size_t nInLeft = strText.size();
        size_t nOutLeft = nRoom;
        const auto nFailed = static_cast<size_t>(-1);
        if (iconv(m_converter, &pIn, &nInLeft, &pOut, &nOutLeft) == nFailed || nInLeft != 0)
            return false;
        // An encoding with shift states ends in its initial state, as a whole
        // string of it does.
        if (iconv(m_converter, nullptr, nullptr, &pOut, &nOutLeft) == nFailed)
            return false;
        nWritten = nRoom - nOutLeft;
        return true;
    }

private:
    iconv_t m_converter;
};

} // namespace

bool EncodePassword(const std::string& strText, const std::string& strEncoding, std::string& strBytes)
{
    SecureWipe(strBytes);
    CConverter converter(strEncoding);
    if (!converter.Opened())
        return false;
    // Four bytes for each byte of UTF-8 hold UTF-32 of ASCII, the widest case;
    // the rest is room for a byte order mark or a final shift sequence.
    CWipedBytes output(4 * strText.size() + 16);
    size_t nWritten = 0;
    if (!converter.Convert(strText, reinterpret_cast<char*>(output.Data()), output.Size(), nWritten))
        return false;
    strBytes.assign(reinterpret_cast<const char*>(output.Data()), nWritten);
    return true;
}

bool IsPasswordEncoding(const std::string& strEncoding)
{
    std::string strAscii;
    for (int c = 1; c < 0x80; ++c)
        strAscii += static_cast<char>(c);
    std::string strBytes;
    return EncodePassword(strAscii, strEncoding, strBytes) && strBytes == strAscii;
}

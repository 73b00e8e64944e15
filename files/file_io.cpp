/*
 * Loops over the file layer's read and write that retry EINTR and resume after short transfers, an
 * errno text that works with either form of strerror_r, and a descriptor holder that closes at
 * most once.
 */
#include "files/file_io.h"

#include <errno.h>
#include <string.h>

int64_t ReadFully(IFileLayer& layer, int nFile, void* pBuffer, size_t nLength)
{
    auto* pBytes = static_cast<unsigned char*>(pBuffer);
    size_t nDone = 0;
    while (nDone < nLength) {
        const ssize_t nRead = layer.Read(nFile, pBytes + nDone, nLength - nDone);
        if (nRead < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // A read of zero bytes ends the loop early, so a short count means end of file: asking 10
        // bytes of a file with 4 left returns 4.
        if (nRead == 0)
            break;
        nDone += static_cast<size_t>(nRead);
    }
    return static_cast<int64_t>(nDone);
}

int WriteFully(IFileLayer& layer, int nFile, const void* pBuffer, size_t nLength)
{
    const auto* pBytes = static_cast<const unsigned char*>(pBuffer);
    size_t nDone = 0;
    while (nDone < nLength) {
        const ssize_t nWritten = layer.Write(nFile, pBytes + nDone, nLength - nDone);
        if (nWritten < 0) {
            if (errno == EINTR)
                continue;
            // A failed write that leaves errno at 0 is reported as EIO, so the caller never
            // mistakes it for success.
            return errno != 0 ? errno : EIO;
        }
        // A write that accepts nothing would otherwise loop forever, so it is reported as ENOSPC.
        if (nWritten == 0)
            return ENOSPC;
        nDone += static_cast<size_t>(nWritten);
    }
    return 0;
}

namespace {

// strerror_r comes in two shapes (GNU returns the text, XSI fills the buffer).
[[maybe_unused]] const char* ReasonText(const char* pszResult, const char*)
{
    return pszResult;
}
[[maybe_unused]] const char* ReasonText(int, const char* pszBuffer)
{
    return pszBuffer;
}

}  // namespace

std::string SystemReason(int nError)
{
    // Zeroed, so the buffer form still yields a terminated, empty text if strerror_r fills
    // nothing.
    char szBuffer[256] = {};
    return ReasonText(strerror_r(nError, szBuffer, sizeof szBuffer), szBuffer);
}

CLayerFile::~CLayerFile()
{
    if (m_nFile >= 0)
        m_layer.Close(m_nFile);
}

int CLayerFile::Close()
{
    if (m_nFile < 0)
        return 0;
    const int nFile = m_nFile;
    // Cleared before the close, so a second Close() or the destructor never closes this number
    // again.
    m_nFile = -1;
    // Linux releases the descriptor even when close fails, so it is not retried.
    return m_layer.Close(nFile) == 0 ? 0 : errno;
}

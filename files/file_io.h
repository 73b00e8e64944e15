#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/file_layer.h"

// Reads until nLength bytes have arrived or the file ends; retries interrupted
// calls. Returns the bytes read, or -1 with errno set.
int64_t ReadFully(IFileLayer& layer, int nFile, void* pBuffer, size_t nLength);

// Writes all nLength bytes; retries interrupted calls and continues after a
// partial write. Returns 0, or the errno of the failure (ENOSPC when the file
// takes no more bytes without saying why).
int WriteFully(IFileLayer& layer, int nFile, const void* pBuffer, size_t nLength);

// The system's text for an errno value.
std::string SystemReason(int nError);

// A descriptor of the file layer, closed when the object goes away unless
// Close() was called (which reports the close's own failure).
class CLayerFile {
public:
    CLayerFile(IFileLayer& layer, int nFile) : m_layer(layer), m_nFile(nFile) {}
    ~CLayerFile();
    CLayerFile(const CLayerFile&) = delete;
    CLayerFile& operator=(const CLayerFile&) = delete;

    int Get() const { return m_nFile; }
    bool IsOpen() const { return m_nFile >= 0; }
    // 0, or the errno of the failed close.
    int Close();

private:
    IFileLayer& m_layer;
    int m_nFile;
};

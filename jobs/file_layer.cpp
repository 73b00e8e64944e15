/*
 * Passes each IFileLayer call of CPosixFileLayer straight to the POSIX call it wraps, returning
 * that call's result and leaving errno as the call set it. One process-wide active layer starts as
 * a default POSIX layer; ActiveFileLayer hands it out, and CScopedFileLayer swaps in another for
 * its own lifetime and then puts back the one it found.
 */
#include "jobs/file_layer.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>

int CPosixFileLayer::Open(const char* pszPath, int nFlags, mode_t nMode) { return ::open(pszPath, nFlags, nMode); }
ssize_t CPosixFileLayer::Read(int nFile, void* pBuffer, size_t nLength) { return ::read(nFile, pBuffer, nLength); }
ssize_t CPosixFileLayer::Write(int nFile, const void* pBuffer, size_t nLength) { return ::write(nFile, pBuffer, nLength); }
off_t CPosixFileLayer::Seek(int nFile, off_t nOffset, int nWhence) { return ::lseek(nFile, nOffset, nWhence); }
int CPosixFileLayer::FileStatus(int nFile, struct stat* pStatus) { return ::fstat(nFile, pStatus); }
int CPosixFileLayer::FileSync(int nFile) { return ::fsync(nFile); }
int CPosixFileLayer::FileChmod(int nFile, mode_t nMode) { return ::fchmod(nFile, nMode); }
int CPosixFileLayer::Close(int nFile) { return ::close(nFile); }
int CPosixFileLayer::PathStatus(const char* pszPath, struct stat* pStatus) { return ::stat(pszPath, pStatus); }
int CPosixFileLayer::LinkStatus(const char* pszPath, struct stat* pStatus) { return ::lstat(pszPath, pStatus); }
ssize_t CPosixFileLayer::ReadLink(const char* pszPath, char* pBuffer, size_t nSize) { return ::readlink(pszPath, pBuffer, nSize); }
int CPosixFileLayer::Access(const char* pszPath, int nMode) { return ::access(pszPath, nMode); }
int CPosixFileLayer::Rename(const char* pszFrom, const char* pszTo) { return ::rename(pszFrom, pszTo); }
int CPosixFileLayer::Unlink(const char* pszPath) { return ::unlink(pszPath); }

namespace {

class CDefaultFileLayer final : public CPosixFileLayer {};

CDefaultFileLayer g_defaultLayer;
std::atomic<IFileLayer*> g_pActiveLayer{&g_defaultLayer};

} // namespace

IFileLayer& ActiveFileLayer()
{
    return *g_pActiveLayer.load();
}

// A null pLayer installs the default layer instead of null, so the active pointer stays
// dereferenceable.
CScopedFileLayer::CScopedFileLayer(IFileLayer* pLayer)
    : m_pPrevious(g_pActiveLayer.exchange(pLayer != nullptr ? pLayer : &g_defaultLayer))
{
}

CScopedFileLayer::~CScopedFileLayer()
{
    // Restores the layer this scope replaced, not the default, so nested scopes unwind correctly
    // only when destroyed in reverse order of creation.
    g_pActiveLayer.store(m_pPrevious);
}

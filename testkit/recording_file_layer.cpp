/*
 * Wraps another file layer so that every call passes through to it and is then added to an
 * in-memory log with its arguments, result and errno. Each override fills a RecordedCall with
 * CallOn or NameCall and runs the inner call as an argument to Append. It returns what Append
 * returns: the inner result unchanged, with errno as the inner call left it. Append also takes a
 * snapshot of the part names an interrupt would remove. Host events enter the same log through
 * RecordHostEvent, so they sit in order among the calls. Describe turns one entry into a line for
 * a report.
 */
#include "testkit/recording_file_layer.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>

#include <cstdio>
#include <utility>

#include "files/part_names.h"

namespace {

// The fields every entry has: the kind and the descriptor, or the folder descriptor for a call
// that looks a name up; nFolder and nOffset keep their default of -1.
RecordedCall CallOn(CallKind kind, int nFile)
{
    RecordedCall call;
    call.kind = kind;
    call.nFile = nFile;
    return call;
}

// For calls that look a name up: nFile holds the folder descriptor, strPath the name, and nFlags
// whatever number the wrapper passes (open or status flags, access mode, folder mode, or 0).
RecordedCall NameCall(CallKind kind, int nFolder, const char* pszPath, long long nFlags)
{
    RecordedCall call = CallOn(kind, nFolder);
    call.strPath = pszPath;
    call.nFlags = nFlags;
    return call;
}

// The alternate form prefixes 0x, so 65 gives "0x41" while 0 gives just "0"; 24 characters hold
// the longest 64-bit value with its prefix and terminator.
std::string Hex(long long nValue)
{
    char szHex[24];
    std::snprintf(szHex, sizeof szHex, "%#llx", nValue);
    return szHex;
}

// The name printed before the argument list; "?" covers a value the switch does not match.
const char* NameOf(CallKind kind)
{
    switch (kind) {
    case CallKind::OpenAt: return "OpenAt";
    case CallKind::Read: return "Read";
    case CallKind::Write: return "Write";
    case CallKind::Seek: return "Seek";
    case CallKind::FileStatus: return "FileStatus";
    case CallKind::FileSync: return "FileSync";
    case CallKind::SyncFileSystem: return "SyncFileSystem";
    case CallKind::StartWriteback: return "StartWriteback";
    case CallKind::FileChmod: return "FileChmod";
    case CallKind::FileChown: return "FileChown";
    case CallKind::GetStatusFlags: return "GetStatusFlags";
    case CallKind::SetStatusFlags: return "SetStatusFlags";
    case CallKind::Duplicate: return "Duplicate";
    case CallKind::LinkFileAt: return "LinkFileAt";
    case CallKind::Close: return "Close";
    case CallKind::StatusAt: return "StatusAt";
    case CallKind::ReadLinkAt: return "ReadLinkAt";
    case CallKind::AccessAt: return "AccessAt";
    case CallKind::RenameAt: return "RenameAt";
    case CallKind::UnlinkAt: return "UnlinkAt";
    case CallKind::MakeFolderAt: return "MakeFolderAt";
    case CallKind::ListFolder: return "ListFolder";
    case CallKind::HostEvent: return "host:";
    }
    return "?";
}

}  // namespace

// The inner call has already run, because it is an argument, so errno on entry is the one it left.
// It is saved first because building the part-name list and growing the log may change errno. It
// is put back last so the caller of the wrapper sees the inner call's errno. A result of zero or
// more records error 0 whatever errno holds. Only the push onto the log is under the lock; the
// part-name snapshot is taken before it.
long long CRecordingFileLayer::Append(RecordedCall call, long long nResult)
{
    const int nError = errno;
    call.nResult = nResult;
    call.nError = nResult < 0 ? nError : 0;
    call.interruptRemoves = RegisteredPartNames();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(std::move(call));
    }
    errno = nError;
    return nResult;
}

// A host event is given result 0, so Failed is false for it and no error is recorded.
void CRecordingFileLayer::RecordHostEvent(const std::string& strEvent, const std::string& strPath)
{
    RecordedCall call;
    call.kind = CallKind::HostEvent;
    call.strEvent = strEvent;
    call.strPath = strPath;
    Append(std::move(call), 0);
}

// Builds "Name(arguments) = result", with the errno name added on failure; an unlink of x in
// folder 3 that finds nothing gives "UnlinkAt(3, x) = -1 ENOENT". Which fields are printed follows
// where each wrapper stored its arguments: mode and length reuse nFlags, and the new folder of
// RenameAt and LinkFileAt is nFolder.
std::string CRecordingFileLayer::Describe(const RecordedCall& call)
{
    // A host event has no descriptor or result to show: it prints as "host: done /a/b", or as
    // "host: done" when there is no path.
    if (call.kind == CallKind::HostEvent)
        return "host: " + call.strEvent + (call.strPath.empty() ? "" : " " + call.strPath);
    std::string strArguments = std::to_string(call.nFile);
    switch (call.kind) {
    case CallKind::OpenAt:
    case CallKind::StatusAt:
    case CallKind::AccessAt: strArguments += ", " + call.strPath + ", " + Hex(call.nFlags); break;
    case CallKind::ReadLinkAt:
    case CallKind::UnlinkAt: strArguments += ", " + call.strPath; break;
    case CallKind::MakeFolderAt: strArguments += ", " + call.strPath + ", " + Hex(call.nFlags); break;
    case CallKind::RenameAt:
        strArguments +=
            ", " + call.strPath + ", " + std::to_string(call.nFolder) + ", " + call.strPath2 + ", " + Hex(call.nFlags);
        break;
    case CallKind::LinkFileAt: strArguments += ", " + std::to_string(call.nFolder) + ", " + call.strPath2; break;
    case CallKind::Write:
        strArguments += ", " + std::to_string(call.bytes.size()) + " bytes at " + std::to_string(call.nOffset);
        break;
    case CallKind::Seek:
    case CallKind::StartWriteback:
        strArguments += ", " + std::to_string(call.nOffset) + ", " + std::to_string(call.nFlags);
        break;
    case CallKind::FileChmod:
    case CallKind::SetStatusFlags: strArguments += ", " + Hex(call.nFlags); break;
    // Calls such as Read, Close or Duplicate show only their descriptor.
    default: break;
    }
    std::string strLine = std::string(NameOf(call.kind)) + "(" + strArguments + ") = " + std::to_string(call.nResult);
    // strerrorname_np is the glibc call that gives the symbolic errno name rather than its message
    // text.
    if (call.nError != 0)
        strLine += std::string(" ") + strerrorname_np(call.nError);
    return strLine;
}

int CRecordingFileLayer::OpenAt(int nFolder, const char* pszPath, int nFlags, mode_t nMode)
{
    RecordedCall call = NameCall(CallKind::OpenAt, nFolder, pszPath, nFlags);
    return static_cast<int>(Append(std::move(call), m_inner.OpenAt(nFolder, pszPath, nFlags, nMode)));
}

ssize_t CRecordingFileLayer::Read(int nFile, void* pBuffer, size_t nLength)
{
    // The bytes read are not kept: only the descriptor and the count returned.
    return static_cast<ssize_t>(Append(CallOn(CallKind::Read, nFile), m_inner.Read(nFile, pBuffer, nLength)));
}

ssize_t CRecordingFileLayer::Write(int nFile, const void* pBuffer, size_t nLength)
{
    RecordedCall call = CallOn(CallKind::Write, nFile);
    // Where the bytes go, asked of the inner layer so that the log holds the write alone.
    const int nSavedError = errno;
    // On a descriptor that cannot seek this returns -1, which becomes the logged offset; errno is
    // restored so the offset query leaves no trace the caller could see.
    call.nOffset = m_inner.Seek(nFile, 0, SEEK_CUR);
    errno = nSavedError;
    const ssize_t nWritten = m_inner.Write(nFile, pBuffer, nLength);
    // Only the bytes the inner layer took are kept: a short write of 3 bytes out of 10 records the
    // first 3, and a failed or empty write records none.
    if (nWritten > 0) {
        const auto* pBytes = static_cast<const unsigned char*>(pBuffer);
        call.bytes.assign(pBytes, pBytes + nWritten);
    }
    return static_cast<ssize_t>(Append(std::move(call), nWritten));
}

off_t CRecordingFileLayer::Seek(int nFile, off_t nOffset, int nWhence)
{
    RecordedCall call = CallOn(CallKind::Seek, nFile);
    call.nOffset = nOffset;
    // The whence value goes in nFlags; the logged result is the new offset the inner layer gives.
    call.nFlags = nWhence;
    return static_cast<off_t>(Append(std::move(call), m_inner.Seek(nFile, nOffset, nWhence)));
}

int CRecordingFileLayer::FileStatus(int nFile, struct stat* pStatus)
{
    return static_cast<int>(Append(CallOn(CallKind::FileStatus, nFile), m_inner.FileStatus(nFile, pStatus)));
}

int CRecordingFileLayer::FileSync(int nFile)
{
    return static_cast<int>(Append(CallOn(CallKind::FileSync, nFile), m_inner.FileSync(nFile)));
}

int CRecordingFileLayer::SyncFileSystem(int nFile)
{
    return static_cast<int>(Append(CallOn(CallKind::SyncFileSystem, nFile), m_inner.SyncFileSystem(nFile)));
}

int CRecordingFileLayer::StartWriteback(int nFile, off_t nOffset, off_t nLength)
{
    RecordedCall call = CallOn(CallKind::StartWriteback, nFile);
    call.nOffset = nOffset;
    // The length is stored in nFlags, so Describe prints StartWriteback as (descriptor, offset,
    // length).
    call.nFlags = nLength;
    return static_cast<int>(Append(std::move(call), m_inner.StartWriteback(nFile, nOffset, nLength)));
}

int CRecordingFileLayer::FileChmod(int nFile, mode_t nMode)
{
    RecordedCall call = CallOn(CallKind::FileChmod, nFile);
    // The mode goes in nFlags, and Describe prints it in hexadecimal.
    call.nFlags = nMode;
    return static_cast<int>(Append(std::move(call), m_inner.FileChmod(nFile, nMode)));
}

int CRecordingFileLayer::FileChown(int nFile, uid_t nOwner, gid_t nGroup)
{
    // Only the descriptor is logged; the new owner and group are passed on but not kept.
    return static_cast<int>(Append(CallOn(CallKind::FileChown, nFile), m_inner.FileChown(nFile, nOwner, nGroup)));
}

int CRecordingFileLayer::GetStatusFlags(int nFile)
{
    return static_cast<int>(Append(CallOn(CallKind::GetStatusFlags, nFile), m_inner.GetStatusFlags(nFile)));
}

int CRecordingFileLayer::SetStatusFlags(int nFile, int nFlags)
{
    RecordedCall call = CallOn(CallKind::SetStatusFlags, nFile);
    call.nFlags = nFlags;
    return static_cast<int>(Append(std::move(call), m_inner.SetStatusFlags(nFile, nFlags)));
}

int CRecordingFileLayer::Duplicate(int nFile)
{
    return static_cast<int>(Append(CallOn(CallKind::Duplicate, nFile), m_inner.Duplicate(nFile)));
}

int CRecordingFileLayer::LinkFileAt(int nFile, int nFolder, const char* pszTo)
{
    RecordedCall call = CallOn(CallKind::LinkFileAt, nFile);
    // The new folder and name go to nFolder and strPath2, the fields RenameAt also uses for its
    // new name.
    call.nFolder = nFolder;
    call.strPath2 = pszTo;
    return static_cast<int>(Append(std::move(call), m_inner.LinkFileAt(nFile, nFolder, pszTo)));
}

int CRecordingFileLayer::Close(int nFile)
{
    return static_cast<int>(Append(CallOn(CallKind::Close, nFile), m_inner.Close(nFile)));
}

int CRecordingFileLayer::StatusAt(int nFolder, const char* pszPath, struct stat* pStatus, int nFlags)
{
    RecordedCall call = NameCall(CallKind::StatusAt, nFolder, pszPath, nFlags);
    return static_cast<int>(Append(std::move(call), m_inner.StatusAt(nFolder, pszPath, pStatus, nFlags)));
}

ssize_t CRecordingFileLayer::ReadLinkAt(int nFolder, const char* pszPath, char* pBuffer, size_t nSize)
{
    // The 0 only fills the field; Describe prints no flags for this call.
    RecordedCall call = NameCall(CallKind::ReadLinkAt, nFolder, pszPath, 0);
    return static_cast<ssize_t>(Append(std::move(call), m_inner.ReadLinkAt(nFolder, pszPath, pBuffer, nSize)));
}

int CRecordingFileLayer::AccessAt(int nFolder, const char* pszPath, int nMode)
{
    RecordedCall call = NameCall(CallKind::AccessAt, nFolder, pszPath, nMode);
    return static_cast<int>(Append(std::move(call), m_inner.AccessAt(nFolder, pszPath, nMode)));
}

int CRecordingFileLayer::RenameAt(int nFromFolder, const char* pszFrom, int nToFolder, const char* pszTo,
                                  unsigned nFlags)
{
    RecordedCall call = NameCall(CallKind::RenameAt, nFromFolder, pszFrom, nFlags);
    // The old folder and name fill nFile and strPath as for any lookup; the new ones go to nFolder
    // and strPath2.
    call.nFolder = nToFolder;
    call.strPath2 = pszTo;
    return static_cast<int>(Append(std::move(call), m_inner.RenameAt(nFromFolder, pszFrom, nToFolder, pszTo, nFlags)));
}

int CRecordingFileLayer::UnlinkAt(int nFolder, const char* pszPath)
{
    RecordedCall call = NameCall(CallKind::UnlinkAt, nFolder, pszPath, 0);
    return static_cast<int>(Append(std::move(call), m_inner.UnlinkAt(nFolder, pszPath)));
}

int CRecordingFileLayer::MakeFolderAt(int nFolder, const char* pszPath, mode_t nMode)
{
    // The folder's mode is logged in nFlags and printed in hexadecimal.
    RecordedCall call = NameCall(CallKind::MakeFolderAt, nFolder, pszPath, nMode);
    return static_cast<int>(Append(std::move(call), m_inner.MakeFolderAt(nFolder, pszPath, nMode)));
}

int CRecordingFileLayer::ListFolder(int nFolder, std::vector<std::string>& names)
{
    // The names the inner layer returns are not logged, only the result.
    return static_cast<int>(Append(CallOn(CallKind::ListFolder, nFolder), m_inner.ListFolder(nFolder, names)));
}

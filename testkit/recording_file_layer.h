#pragma once
// A file layer in front of another (the real one, on a temporary folder) that
// keeps a log of every call a job makes, in order: its arguments, what it
// returned and its errno, for a write the bytes and where they went, and the
// names an interrupt would remove at that instant. What the job's host was told
// goes into the same log, so that the log shows at which instant a job said it
// was done. The crash model replays the log.

#include <sys/types.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "files/file_layer.h"
#include "testkit/bytes.h"

enum class CallKind {
    OpenAt,
    Read,
    Write,
    Seek,
    FileStatus,
    FileSync,
    SyncFileSystem,
    StartWriteback,
    FileChmod,
    FileChown,
    GetStatusFlags,
    SetStatusFlags,
    Duplicate,
    LinkFileAt,
    Close,
    StatusAt,
    ReadLinkAt,
    AccessAt,
    RenameAt,
    UnlinkAt,
    MakeFolderAt,
    ListFolder,
    HostEvent,  // not a call: what the host was told (RecordHostEvent)
};

// What a host event that reports a file as done says.
inline constexpr char kReportedDone[] = "done";

struct RecordedCall {
    CallKind kind = CallKind::HostEvent;
    int nFile = -1;        // the descriptor the call is on; for a call that looks a name up, the folder
    int nFolder = -1;      // LinkFileAt's and RenameAt's folder of the new name
    std::string strPath;   // the name looked up (RenameAt: the old name); a host event's file
    std::string strPath2;  // the new name of LinkFileAt and RenameAt
    long long nFlags = 0;  // the call's flags (open, status, rename), mode or access mode
    off_t nOffset = -1;    // Write: where its bytes went (-1 on a stream); Seek, StartWriteback: the offset
    Bytes bytes;           // Write: the bytes the call took
    long long nResult = 0;
    int nError = 0;        // errno when the call failed
    std::string strEvent;  // a host event: what was said (kReportedDone, a message's name ...)
    // What an interrupt right after the call would remove (RegisteredPartNames):
    // folder and name.
    std::vector<std::pair<int, std::string>> interruptRemoves;

    bool Failed() const { return kind != CallKind::HostEvent && nResult < 0; }
};

class CRecordingFileLayer final : public IFileLayer {
public:
    explicit CRecordingFileLayer(IFileLayer& inner) : m_inner(inner) {}
    ~CRecordingFileLayer() = default;
    CRecordingFileLayer(const CRecordingFileLayer&) = delete;
    CRecordingFileLayer& operator=(const CRecordingFileLayer&) = delete;

    // What a host was told, about strPath (may be empty), at this instant of the calls.
    void RecordHostEvent(const std::string& strEvent, const std::string& strPath);
    // The log so far. Not while a job runs: its reading threads add to it.
    const std::vector<RecordedCall>& Log() const { return m_log; }
    // One line for a report: the call, its arguments and its result.
    static std::string Describe(const RecordedCall& call);

    int OpenAt(int nFolder, const char* pszPath, int nFlags, mode_t nMode) override;
    ssize_t Read(int nFile, void* pBuffer, size_t nLength) override;
    ssize_t Write(int nFile, const void* pBuffer, size_t nLength) override;
    off_t Seek(int nFile, off_t nOffset, int nWhence) override;
    int FileStatus(int nFile, struct stat* pStatus) override;
    int FileSync(int nFile) override;
    int SyncFileSystem(int nFile) override;
    int StartWriteback(int nFile, off_t nOffset, off_t nLength) override;
    int FileChmod(int nFile, mode_t nMode) override;
    int FileChown(int nFile, uid_t nOwner, gid_t nGroup) override;
    int GetStatusFlags(int nFile) override;
    int SetStatusFlags(int nFile, int nFlags) override;
    int Duplicate(int nFile) override;
    int LinkFileAt(int nFile, int nFolder, const char* pszTo) override;
    int Close(int nFile) override;
    int StatusAt(int nFolder, const char* pszPath, struct stat* pStatus, int nFlags) override;
    ssize_t ReadLinkAt(int nFolder, const char* pszPath, char* pBuffer, size_t nSize) override;
    int AccessAt(int nFolder, const char* pszPath, int nMode) override;
    int RenameAt(int nFromFolder, const char* pszFrom, int nToFolder, const char* pszTo, unsigned nFlags) override;
    int UnlinkAt(int nFolder, const char* pszPath) override;
    int MakeFolderAt(int nFolder, const char* pszPath, mode_t nMode) override;
    int ListFolder(int nFolder, std::vector<std::string>& names) override;

private:
    // Appends call with the result and the errno the inner call left; returns the result.
    long long Append(RecordedCall call, long long nResult);

    IFileLayer& m_inner;
    std::mutex m_mutex;  // the job's reading threads call the layer too
    std::vector<RecordedCall> m_log;
};

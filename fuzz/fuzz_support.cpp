#include "fuzz/fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

// Method 2 spreads its chunks over worker threads where the job has them (as many as
// this variable says): one reaches every path, and an input then runs the same way
// each time it is tried. Set otherwise in the environment, it stays as set.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("ZELTACRYPT_THREADS", "1", 0);
    // A run that crosses a chunk edge frees over 128 KiB at the top of the heap, which
    // glibc would hand back to the system and fault in again on the next run: a
    // seventh of the time of the fast build's method-1 target went to those page
    // faults. (AddressSanitizer has its own allocator and ignores this.)
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    return 0;
}

void FuzzFailure(const char* pszWhat)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", pszWhat);
    std::abort();
}

namespace {

std::string MakeScratchFolder()
{
    const char* pszTemp = std::getenv("TMPDIR");
    const char* pszBase = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (pszTemp != nullptr ? pszTemp : "/tmp");
    std::string strTemplate = std::string(pszBase) + "/zelta-fuzz-XXXXXX";
    if (mkdtemp(strTemplate.data()) == nullptr)
        FuzzFailure("no scratch folder");
    return strTemplate;
}

void RemoveScratchFolder()
{
    std::error_code error;
    std::filesystem::remove_all(ScratchFolder(), error);
}

}  // namespace

const std::string& ScratchFolder()
{
    // Never destroyed: the exit handler that removes the folder still needs its name.
    static const std::string* const pFolder = [] {
        const auto* pPath = new std::string(MakeScratchFolder());
        std::atexit(RemoveScratchFolder);
        return pPath;
    }();
    return *pFolder;
}

void WriteWholeFile(const std::string& strPath, const std::vector<unsigned char>& bytes)
{
    const int nFile = open(strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_CHECK(nFile >= 0);
    size_t nDone = 0;
    while (nDone < bytes.size()) {
        const ssize_t nWritten = write(nFile, bytes.data() + nDone, bytes.size() - nDone);
        FUZZ_CHECK(nWritten > 0);
        nDone += static_cast<size_t>(nWritten);
    }
    close(nFile);
}

std::vector<unsigned char> ReadWholeFile(const std::string& strPath)
{
    std::vector<unsigned char> bytes;
    const int nFile = open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    FUZZ_CHECK(nFile >= 0);
    unsigned char abBuffer[65536];
    for (;;) {
        const ssize_t nRead = read(nFile, abBuffer, sizeof abBuffer);
        FUZZ_CHECK(nRead >= 0);
        if (nRead == 0)
            break;
        bytes.insert(bytes.end(), abBuffer, abBuffer + nRead);
    }
    close(nFile);
    return bytes;
}

bool FileExists(const std::string& strPath)
{
    struct stat status {};
    return lstat(strPath.c_str(), &status) == 0;
}

std::vector<std::string> FolderEntries(const std::string& strPath)
{
    std::vector<std::string> names;
    DIR* pFolder = opendir(strPath.c_str());
    FUZZ_CHECK(pFolder != nullptr);
    while (const dirent* pEntry = readdir(pFolder)) {
        const std::string strName = pEntry->d_name;
        if (strName != "." && strName != "..")
            names.push_back(strName);
    }
    closedir(pFolder);
    return names;
}

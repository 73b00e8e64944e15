/*
 * Builds the stage in the first base that passes two checks: every folder on its canonical path
 * has the others-execute bit, and its file system is not mounted noexec. The work folder is made
 * inside the stage and both get mode 0755; Program copies a program in on its first request.
 */
#include "tests/support/second_user_stage.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

// Searchable by users other than the owner and the group, on the real path.
bool OthersMayPassThrough(const std::string& strFolder)
{
    std::error_code error;
    // canonical resolves symbolic links; a base that does not exist fails here.
    const std::filesystem::path real = std::filesystem::canonical(strFolder, error);
    if (error)
        return false;
    std::filesystem::path walked;
    // Iterating a path yields the root first, then each name, so walked is checked as /, then
    // /tmp, and so on.
    for (const std::filesystem::path& part : real) {
        walked /= part;
        struct stat status {};
        if (stat(walked.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || (status.st_mode & S_IXOTH) == 0)
            return false;
    }
    return true;
}

bool ProgramsMayRunFrom(const std::string& strFolder)
{
    struct statvfs volume {};
    return statvfs(strFolder.c_str(), &volume) == 0 && (volume.f_flag & ST_NOEXEC) == 0;
}

std::string StageBase()
{
    const char* pszTemp = getenv("TMPDIR");
    for (const char* pszBase : {pszTemp, "/tmp", "/var/tmp"}) {
        // The real path: a test compares it with where /proc says a program runs from.
        if (pszBase != nullptr && *pszBase != '\0' && OthersMayPassThrough(pszBase) && ProgramsMayRunFrom(pszBase))
            return std::filesystem::canonical(pszBase).string();
    }
    throw std::runtime_error("none of TMPDIR, /tmp and /var/tmp lets another user reach and run a program");
}

void OpenToEveryone(const std::string& strPath)
{
    if (chmod(strPath.c_str(), 0755) != 0)
        throw std::system_error(errno, std::generic_category(), "chmod " + strPath);
}

}  // namespace

// m_stage is declared before m_work, so it exists when m_work is made inside it; mkdtemp makes
// both 0700, hence the chmod.
CSecondUserStage::CSecondUserStage() : m_stage(StageBase()), m_work(m_stage.Path())
{
    OpenToEveryone(m_stage.Path());
    OpenToEveryone(m_work.Path());
}

std::string CSecondUserStage::Program(const std::string& strProgram)
{
    const std::string strCopy = m_stage / std::filesystem::path(strProgram).filename().string();
    // A later call for a program with the same file name reuses the existing copy.
    if (!PathExists(strCopy)) {
        std::filesystem::copy_file(strProgram, strCopy);
        OpenToEveryone(strCopy);
    }
    return strCopy;
}

#pragma once
// What the fuzz targets share: failure reports, a host that keeps quiet and
// records, and a scratch folder on a memory file system.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "jobs/job_host.h"

// Stops the run with a report that libFuzzer records as a crash, together with
// the input that caused it.
[[noreturn]] void FuzzFailure(const char* pszWhat);

// FUZZ_CHECK(condition): a property the code under test must keep for every input.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            FuzzFailure(__FILE__ ": " #condition);                                                                     \
    } while (false)

// Shows nothing; remembers what a job said.
class CQuietHost final : public IJobHost {
public:
    struct Message {
        int nId;
        MessageIcon icon;
    };

    void ShowMessage(int nId, MessageIcon icon, const std::string&) override { m_messages.push_back({nId, icon}); }
    void ProgressStarted() override { ++m_nProgressStarts; }
    void SetProgress(int) override {}
    void ProgressEnded() override { ++m_nProgressEnds; }
    void OpenWithDefaultProgram(const std::string&) override { FuzzFailure("a job opened its output"); }

    std::vector<Message> m_messages;
    int m_nProgressStarts = 0;
    int m_nProgressEnds = 0;
};

// A folder of this process, on /dev/shm when there is one (no disk writes, fsync
// is free), removed when the process ends.
const std::string& ScratchFolder();

// Makes strPath hold exactly the given bytes.
void WriteWholeFile(const std::string& strPath, const std::vector<unsigned char>& bytes);
std::vector<unsigned char> ReadWholeFile(const std::string& strPath);
bool FileExists(const std::string& strPath);
// The names in a folder, "." and ".." left out.
std::vector<std::string> FolderEntries(const std::string& strPath);

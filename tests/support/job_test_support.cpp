/*
 * Implements the shared test helpers. CRecordingHost turns each host call into one Event appended
 * to m_events, so the order of calls stays visible, and its accessors filter that list by kind.
 * CTempFolder makes a unique folder with mkdtemp and removes it recursively when it goes. File
 * helpers throw std::runtime_error when they cannot write or read. RunOneJob wraps RunJob with a
 * busy flag of its own, and the rest scopes one environment variable and lists the threads through
 * /proc.
 */
#include "tests/support/job_test_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <thread>

void CRecordingHost::ShowMessage(int nId, MessageIcon icon, const std::string& strArgument)
{
    // Fields in declaration order: kind, id as value, icon, argument as text, -1 because no file
    // was handed over, no path, no errno; nExactId keeps its default 0.
    m_events.push_back({Kind::Message, nId, icon, strArgument, -1, {}, 0});
}

void CRecordingHost::ShowError(const JobError& error)
{
    // Recorded as a Message with the Stop icon, so MessageIds lists errors beside plain messages;
    // path, errno and exact id are kept for tests that check them.
    m_events.push_back({Kind::Message, error.nMessageId, MessageIcon::Stop, ErrorPlaceholderArgument(error), -1,
                        error.strPath, error.nError, error.nExactMessageId});
}

ForceAnswer CRecordingHost::AskToDecryptAnyway(const JobError& refusal)
{
    m_events.push_back({Kind::Ask, refusal.nMessageId, MessageIcon::Stop, {}, -1, refusal.strPath, refusal.nError});
    return m_forceAnswer;
}

bool CRecordingHost::AnnounceWaitForReader(const std::string& strPath)
{
    m_events.push_back({Kind::Wait, 0, MessageIcon::Stop, {}, -1, strPath, 0});
    return m_bWaitForReader;
}

void CRecordingHost::NotePasswordCodePage(int nCodePage)
{
    // The code page goes into nValue, where CodePages reads it back.
    m_events.push_back({Kind::CodePage, nCodePage, MessageIcon::Stop, {}, -1, {}, 0});
}

const CRecordingHost::Event* CRecordingHost::FirstMessage() const
{
    for (const Event& event : m_events) {
        if (event.kind == Kind::Message)
            return &event;
    }
    return nullptr;
}

void CRecordingHost::ProgressStarted()
{
    // Set here and cleared in ProgressEnded, so ShowsProgress tells whether a bar would still be
    // up.
    m_bShowsProgress = true;
    m_events.push_back({Kind::Started, 0, MessageIcon::Stop, {}, -1, {}, 0});
}

void CRecordingHost::SetProgress(int nPercent)
{
    m_events.push_back({Kind::Progress, nPercent, MessageIcon::Stop, {}, -1, {}, 0});
}

void CRecordingHost::ProgressEnded()
{
    m_bShowsProgress = false;
    m_events.push_back({Kind::Ended, 0, MessageIcon::Stop, {}, -1, {}, 0});
}

void CRecordingHost::OpenWithDefaultProgram(const std::string& strPath)
{
    struct stat status {};
    // The size at hand-over, or -1 when stat fails, for example because the file does not exist.
    const int64_t nSize = ::stat(strPath.c_str(), &status) == 0 ? status.st_size : -1;
    m_events.push_back({Kind::Open, 0, MessageIcon::Stop, strPath, nSize, {}, 0});
}

std::vector<int> CRecordingHost::ValuesOf(Kind kind) const
{
    std::vector<int> values;
    for (const Event& event : m_events) {
        if (event.kind == kind)
            values.push_back(event.nValue);
    }
    return values;
}

std::vector<int> CRecordingHost::MessageIds() const
{
    return ValuesOf(Kind::Message);
}

std::vector<int> CRecordingHost::ProgressValues() const
{
    return ValuesOf(Kind::Progress);
}

std::vector<int> CRecordingHost::CodePages() const
{
    return ValuesOf(Kind::CodePage);
}

namespace {

std::string TempBase()
{
    const char* pszBase = getenv("TMPDIR");
    return pszBase != nullptr && *pszBase != '\0' ? pszBase : "/tmp";
}

}  // namespace

CTempFolder::CTempFolder() : CTempFolder(TempBase())
{
}

CTempFolder::CTempFolder(const std::string& strBase)
{
    // mkdtemp replaces the six X's in place, so the template must be a writable string.
    std::string strTemplate = strBase + "/zelta-test-XXXXXX";
    if (mkdtemp(strTemplate.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed in " + strBase);
    // Set only once mkdtemp has succeeded; a constructor that throws runs no destructor, so
    // nothing is removed then.
    m_strPath = strTemplate;
}

CTempFolder::~CTempFolder()
{
    std::error_code error;
    // The error_code overload keeps the destructor from throwing, also when a test already removed
    // the folder.
    std::filesystem::remove_all(m_strPath, error);
}

std::vector<std::string> CTempFolder::Entries() const
{
    return FolderEntries(m_strPath);
}

std::vector<std::string> FolderEntries(const std::string& strFolder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(strFolder))
        names.push_back(entry.path().filename().string());
    // directory_iterator has no fixed order; sorting makes two listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

Bytes PatternBytes(size_t nLength, uint32_t nSeed)
{
    Bytes bytes(nLength);
    // With seed 0 the state starts at 1 rather than 0, from which the xorshift steps below would
    // give only zero bytes.
    uint32_t nState = nSeed * 2654435761u + 1;
    for (auto& byte : bytes) {
        // One 32-bit xorshift step per byte, whose top eight bits become the byte, so a seed
        // always yields the same bytes.
        nState ^= nState << 13;
        nState ^= nState >> 17;
        nState ^= nState << 5;
        byte = static_cast<unsigned char>(nState >> 24);
    }
    return bytes;
}

void WriteFile(const std::string& strPath, const Bytes& bytes)
{
    // trunc replaces an earlier file; a failed open leaves the stream failed too, so the single
    // check covers opening and writing.
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + strPath);
}

Bytes ReadFile(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + strPath);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool PathExists(const std::string& strPath)
{
    struct stat status {};
    // lstat, so a dangling symbolic link still counts as existing.
    return ::lstat(strPath.c_str(), &status) == 0;
}

Bytes Concat(const Bytes& a, const Bytes& b)
{
    Bytes result = a;
    result.insert(result.end(), b.begin(), b.end());
    return result;
}

JobSettings MakeSettings(const std::string& strSource, const std::string& strDest, const std::string& strPassword,
                         TypeIndex type, Method method, Direction direction)
{
    JobSettings settings;
    settings.strSource = strSource;
    settings.strDest = strDest;
    settings.strPassword = strPassword;
    settings.type = type;
    settings.method = method;
    settings.direction = direction;
    return settings;
}

JobOutcome RunOneJob(const JobSettings& settings, CRecordingHost& host, IFileLayer& layer)
{
    // A fresh, clear flag for each run, so nothing left by an earlier job can mask this one.
    std::atomic<bool> bBusy{false};
    const JobOutcome outcome = RunJob(settings, host, layer, bBusy);
    // Throwing fails the calling test even when the outcome itself is right.
    if (bBusy.load())
        throw std::logic_error("the job left its busy flag set");
    return outcome;
}

std::string TestDataPath(const std::string& strName)
{
    return std::string(ZELTA_TEST_DATA) + "/" + strName;
}

CScopedEnvironment::CScopedEnvironment(const char* pszName, const char* pszValue) : m_strName(pszName)
{
    // Copied into m_strOld before setenv, which may invalidate the pointer getenv returned.
    const char* pszOld = getenv(pszName);
    m_bWasSet = pszOld != nullptr;
    if (m_bWasSet)
        m_strOld = pszOld;
    if (pszValue != nullptr)
        setenv(pszName, pszValue, 1);
    else
        unsetenv(pszName);
}

CScopedEnvironment::~CScopedEnvironment()
{
    if (m_bWasSet)
        setenv(m_strName.c_str(), m_strOld.c_str(), 1);
    else
        unsetenv(m_strName.c_str());
}

std::set<std::string> ThreadsOfProcess()
{
    // Some runtimes (ThreadSanitizer's) start a thread of their own when the first
    // thread is created: one made and joined here first keeps it out of the difference.
    static const bool s_bWarmedUp = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)s_bWarmedUp;
    // The static initializer runs on the first call only, so later calls start no thread.
    std::set<std::string> threads;
    // /proc/self/task holds one entry per thread of this process, named by its thread id.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        threads.insert(entry.path().filename().string());
    return threads;
}

int ThreadsStartedSince(const std::set<std::string>& before)
{
    int nNew = 0;
    for (const std::string& strThread : ThreadsOfProcess())
        nNew += before.count(strThread) == 0 ? 1 : 0;
    return nNew;
}

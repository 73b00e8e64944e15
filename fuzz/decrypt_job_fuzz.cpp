// A decrypting job of one method (ZELTA_FUZZ_METHOD) on arbitrary sources, through
// the job API with a quiet host. Whatever the source holds, the job ends with
// exactly one message: the completion message with a complete destination, or a
// refusal or failure with no destination and no temporary file left. The source
// never changes, the title comes back and the bar ends at 0.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "fuzz/fuzz_support.h"
#include "jobs/jobs.h"
#include "jobs/trailer.h"

namespace {

// The trailer length as the readers see it, measured apart from the job.
int64_t TrailerLength(const std::string& strPath)
{
    const int nFile = open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    FUZZ_CHECK(nFile >= 0);
    const int64_t nLength = ReadTrailer(nFile);
    close(nFile);
    return nLength;
}

bool IsFailureMessage(int nId)
{
    switch (nId) {
    case 3010: // method 2: the size is no leading byte plus whole blocks
    case 3014: // the trailer records other settings
    case 3017: // method 2: the padding count cannot be right
    case 3018: // no trailer, and not forced
        return true;
    default:
        return false;
    }
}

void CheckOutput(const Bytes& source, int64_t nTrailer, const Bytes& output)
{
    const auto nData = static_cast<int64_t>(source.size()) - nTrailer;
    const auto nOutput = static_cast<int64_t>(output.size());
#if ZELTA_FUZZ_METHOD == 2
    // The leading byte goes, and at most seven padding bytes of the last block.
    FUZZ_CHECK(nData % 8 == 1);
    FUZZ_CHECK(nOutput <= nData - 1 && nOutput >= nData - 8);
#else
    FUZZ_CHECK(nOutput == nData);
#endif
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize < 2)
        return 0;
    const uint8_t nSettings = pData[0];
    const uint8_t nOptions = pData[1];
    const Bytes source = JobSourceBytes(pData, nSize);

    const std::string strSource = ScratchFolder() + "/source";
    const std::string strDest = ScratchFolder() + "/output";
    WriteWholeFile(strSource, source);

    JobSettings settings;
    settings.strSource = strSource;
    settings.strDest = strDest;
    settings.strPassword = FuzzPassword(nOptions);
    settings.nType = FuzzType(nSettings);
    settings.nMethod = ZELTA_FUZZ_METHOD;
    settings.nDirection = -1;
    settings.bForce = (nSettings & kSettingsForce) != 0;

    CQuietHost host;
    std::atomic<bool> bBusy{false};
    const JobOutcome outcome = RunJob(settings, host, bBusy);

    FUZZ_CHECK(!bBusy.load());
    FUZZ_CHECK(host.m_messages.size() == 1);
    FUZZ_CHECK(host.m_strTitle == "fuzz");
    FUZZ_CHECK(host.m_nProgress == 0);
    FUZZ_CHECK(ReadWholeFile(strSource) == source);
    const CQuietHost::Message& message = host.m_messages.front();
    if (outcome == JobOutcome::Done) {
        FUZZ_CHECK(message.nId == 3009 && message.icon == MessageIcon::Exclamation);
        CheckOutput(source, TrailerLength(strSource), ReadWholeFile(strDest));
        FUZZ_CHECK(unlink(strDest.c_str()) == 0);
    } else {
        FUZZ_CHECK(outcome == JobOutcome::Refused || outcome == JobOutcome::Failed);
        FUZZ_CHECK(message.icon == MessageIcon::Stop && IsFailureMessage(message.nId));
        FUZZ_CHECK(!FileExists(strDest));
    }
    FUZZ_CHECK(FolderEntries(ScratchFolder()) == std::vector<std::string>{"source"});
    return 0;
}

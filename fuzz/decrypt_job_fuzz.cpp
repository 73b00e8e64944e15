// A decrypting job of one method (ZELTA_FUZZ_METHOD) on arbitrary sources, in a
// file system held in memory that the input sets up (an earlier destination or
// none, unnamed files or not, short reads and writes) and in which one call the
// input chooses fails. Whatever happens, the job ends with exactly one message:
// the completion with a complete destination, or a refusal or failure that
// leaves no destination (an earlier one exactly as it was) and no other file.
// The source never changes. A job that meets a failure it can ride out (an
// interrupted call, a name someone else took, an owner it may not keep) ends as
// it would without it; one that says it is done with a failure on the way wrote
// what it would have written without it.

#include <cstring>
#include <string>

#include "fuzz/fuzz_inputs.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/memory_job.h"
#include "res/message_ids.h"

namespace {

constexpr char kSource[] = "source";
constexpr char kOutput[] = "output";
// Set-user-ID and set-group-ID on the file being replaced: its successor must not get them.
constexpr mode_t kEarlierMode = 06754;
constexpr uid_t kEarlierOwner = 1234;
constexpr gid_t kEarlierGroup = 2345;
constexpr mode_t kUmask = 022;

bool IsRefusalOfTheSource(int nId)
{
    switch (nId) {
    case MSG_BAD_ENCRYPTED_SIZE:        // method 2: the size is no leading byte plus whole blocks
    case MSG_TRAILER_MISMATCH:          // the trailer records other settings
    case MSG_TRAILER_TYPE_UNCHOOSABLE:  // it records the password, and a type nobody can choose
    case MSG_BAD_PADDING:               // method 2: the padding count cannot be right
    case MSG_NO_TRAILER:                // no trailer, and not forced
        return true;
    default: return false;
    }
}

bool IsFailureOfTheFiles(int nId)
{
    switch (nId) {
    case MSG_SOURCE_UNREADABLE:  // the source cannot be opened
    case MSG_DEST_UNCREATABLE:   // the destination cannot be created
    case MSG_READ_FAILED:        // a read failed
    case MSG_WRITE_FAILED:       // a write failed
    case MSG_SOURCE_CHANGED:     // the source changed (its status could not be read again)
        return true;
    default: return false;
    }
}

// A failure that the job rides out, so that it must end as without it.
bool RiddenOut(FaultKind kind)
{
    switch (kind) {
    case FaultKind::ReadInterrupted:
    case FaultKind::WriteInterrupted:
    case FaultKind::LinkNameTaken:
    case FaultKind::ChownRefused:
    case FaultKind::UnlinkFails:  // only the removal of a partial output fails
        return true;
    default: return false;
    }
}

Scene SceneFor(const JobInput& input)
{
    Scene scene;
    scene.system.nUmask = kUmask;
    scene.system.bUnnamedFiles = (input.nOptions & kOptionNoUnnamedFiles) == 0;
    scene.system.bDescriptorLinks = (input.nOptions & kOptionNoDescriptorLinks) == 0;
    const mode_t nSourceMode = (input.nOptions & kOptionPublicSource) != 0 ? 0644 : 0600;
    scene.files[kSource] = SceneFile{input.source, nSourceMode, 0, 0};
    if ((input.nOptions & kOptionEarlierDestination) != 0)
        scene.files[kOutput] =
            SceneFile{{'e', 'a', 'r', 'l', 'i', 'e', 'r'}, kEarlierMode, kEarlierOwner, kEarlierGroup};
    return scene;
}

bool SameFile(const FileState& state, const SceneFile& file)
{
    return state.contents == file.contents && (state.status.st_mode & 07777) == file.nMode &&
           state.status.st_uid == file.nOwner && state.status.st_gid == file.nGroup;
}

// A partial output that could not be removed: the one kind of stray file allowed.
bool IsPartialOutputName(const std::string& strName)
{
    const std::string strStart = std::string(".") + kOutput + ".";
    const std::string strEnd = ".zelta-part";
    return strName.size() > strStart.size() + strEnd.size() && strName.compare(0, strStart.size(), strStart) == 0 &&
           strName.compare(strName.size() - strEnd.size(), strEnd.size(), strEnd) == 0;
}

// What holds for any run: the source as it was, the destination complete or as it
// was before, nothing else. A folder that fails to sync once the output is in
// place fails the job: a new output's name is taken away again, while one that
// replaced a file stays, whole, since what it replaced is gone by then.
void CheckFilesLeft(const Scene& scene, const JobRun& run, const FaultPlan& plan)
{
    const SceneFile& source = scene.files.at(kSource);
    FUZZ_CHECK(run.files.count(kSource) == 1 && SameFile(run.files.at(kSource), source));
    const auto earlier = scene.files.find(kOutput);
    const bool bEarlier = earlier != scene.files.end();
    const auto output = run.files.find(kOutput);
    if (run.bFolderSyncFailed) {
        FUZZ_CHECK(run.outcome == JobOutcome::Failed && (output != run.files.end()) == bEarlier);
        FUZZ_CHECK(!bEarlier || (output->second.status.st_mode & 07777) == (kEarlierMode & 0777));
    } else if (run.outcome != JobOutcome::Done) {
        FUZZ_CHECK((output != run.files.end()) == bEarlier);
        FUZZ_CHECK(!bEarlier || SameFile(output->second, earlier->second));
    } else {
        FUZZ_CHECK(output != run.files.end());
        const struct stat& status = output->second.status;
        FUZZ_CHECK(run.nUnflushedPlacements == 0);
        if (bEarlier) {
            // A new file with the old one's permission bits and, where it may, owner.
            FUZZ_CHECK((status.st_mode & 07777) == (kEarlierMode & 0777));
            const bool bOwnerKept = status.st_uid == kEarlierOwner && status.st_gid == kEarlierGroup;
            FUZZ_CHECK(bOwnerKept || (plan.kind == FaultKind::ChownRefused && run.bFaultFired));
        } else {
            FUZZ_CHECK((status.st_mode & 07777) == (source.nMode & 0666 & ~kUmask));
        }
    }
    for (const auto& entry : run.files) {
        const bool bStrayAllowed = plan.kind == FaultKind::UnlinkFails && run.bFaultFired;
        FUZZ_CHECK(entry.first == kSource || entry.first == kOutput ||
                   (bStrayAllowed && IsPartialOutputName(entry.first)));
    }
}

// A length the trailer of this format can have: 0 (none), or a header block of 16
// to 360 bytes in whole blocks and the 5-byte tail, or of 16 to 352 and the 13-byte one.
bool PossibleTrailerLength(int64_t nLength, bool bForced)
{
    if (nLength == 0)
        return bForced;
    const auto fits = [&](int64_t nTail, int64_t nMaxHeader) {
        const int64_t nHeader = nLength - nTail;
        return nHeader >= 16 && nHeader <= nMaxHeader && nHeader % 8 == 0;
    };
    return fits(5, 360) || fits(13, 352);
}

// What was left out of the source must be a trailer, the rest the data. Whether it
// is the trailer the readers see is settled by the trailer's own fuzz target: the
// readers' key set-up would take as long again as the whole job.
void CheckOutputLength(const JobInput& input, const Bytes& output)
{
    const auto nSource = static_cast<int64_t>(input.source.size());
    const auto nOutput = static_cast<int64_t>(output.size());
#if ZELTA_FUZZ_METHOD == 2
    // The leading byte goes, and at most seven padding bytes of the last block.
    const int64_t nData = (nOutput + 7) / 8 * 8 + 1;
#else
    const int64_t nData = nOutput;
#endif
    // An empty source is an empty output's encryption with methods 0 and 1.
    const bool bForced = (input.nSettings & kSettingsForce) != 0 || nSource == 0;
    FUZZ_CHECK(nData <= nSource && PossibleTrailerLength(nSource - nData, bForced));
}

// A run without any failure of the file system.
void CheckUndisturbedRun(const JobInput& input, const JobRun& run)
{
    if (run.outcome == JobOutcome::Done) {
        FUZZ_CHECK(run.message.nId == MSG_JOB_DONE && run.message.icon == MessageIcon::Exclamation);
        CheckOutputLength(input, run.files.at(kOutput).contents);
    } else {
        FUZZ_CHECK(run.outcome == JobOutcome::Refused || run.outcome == JobOutcome::Failed);
        FUZZ_CHECK(run.message.icon == MessageIcon::Stop && IsRefusalOfTheSource(run.message.nId));
    }
}

void CheckSameEnding(const JobRun& run, const JobRun& undisturbed)
{
    FUZZ_CHECK(run.outcome == undisturbed.outcome);
    FUZZ_CHECK(run.message.nId == undisturbed.message.nId);
    if (run.outcome == JobOutcome::Done)
        FUZZ_CHECK(run.files.at(kOutput).contents == undisturbed.files.at(kOutput).contents);
}

JobSettings SettingsFor(const JobInput& input)
{
    JobSettings settings;
    settings.strSource = FuzzPath(kSource);
    settings.strDest = FuzzPath(kOutput);
    settings.strPassword = FuzzPassword(input.nOptions);
    settings.type = TypeIndex(FuzzType(input.nSettings));
    settings.method = MethodWithNumber(ZELTA_FUZZ_METHOD);
    settings.direction = Direction::Decrypt;
    settings.bForce = (input.nSettings & kSettingsForce) != 0;
    return settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    JobInput input;
    if (!ParseJobInput(pData, nSize, input))
        return 0;
    const Scene scene = SceneFor(input);
    const JobSettings settings = SettingsFor(input);
    const FaultPlan plan = FaultPlan::FromByte(input.nFaults, (input.nOptions & kOptionShortTransfers) != 0);

    const JobRun run = RunMemoryJob(scene, settings, plan);
    CheckFilesLeft(scene, run, plan);
    if (!run.bFaultFired && !plan.bShortTransfers) {
        CheckUndisturbedRun(input, run);
        return 0;
    }
    // Whether the failure was ridden out, or the job says it is done despite it,
    // the same job without it tells what the ending must be.
    if (RiddenOut(plan.kind) || !run.bFaultFired || run.outcome == JobOutcome::Done) {
        const JobRun undisturbed = RunMemoryJob(scene, settings, FaultPlan{});
        CheckFilesLeft(scene, undisturbed, FaultPlan{});
        CheckUndisturbedRun(input, undisturbed);
        CheckSameEnding(run, undisturbed);
        return 0;
    }
    FUZZ_CHECK(run.message.icon == MessageIcon::Stop);
    FUZZ_CHECK(IsFailureOfTheFiles(run.message.nId) || IsRefusalOfTheSource(run.message.nId));
    return 0;
}

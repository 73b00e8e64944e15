// Encrypting and decrypting again, with settings and content the input chooses
// (passwords of every length up to the longest a trailer records, so trailers of
// every length; sizes around the chunk edges of each method). The encrypted
// body is what the straightforward engines make chunk by chunk, its trailer
// records the settings, and decrypting with the same settings gives the content
// back. Decrypting with one setting changed is refused (MSG_TRAILER_MISMATCH),
// or, forced, ends with one message and leaves nothing behind but its output.

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "format/recorded_password.h"
#include "format/trailer.h"
#include "fuzz/fuzz_inputs.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/memory_job.h"
#include "res/message_ids.h"
#include "testkit/reference_body.h"

namespace {

constexpr char kPlain[] = "plain";
constexpr char kEncrypted[] = "encrypted";
constexpr char kDecrypted[] = "decrypted";
constexpr mode_t kPlainMode = 0640;
constexpr mode_t kUmask = 022;

JobSettings SettingsFor(const RoundTripInput& input, const char* pszSource, const char* pszDest, Direction direction)
{
    JobSettings settings;
    settings.strSource = FuzzPath(pszSource);
    settings.strDest = FuzzPath(pszDest);
    settings.strPassword = input.strPassword;
    settings.type = input.type;
    settings.method = input.method;
    settings.direction = direction;
    return settings;
}

Scene SceneWith(const char* pszName, const Bytes& contents)
{
    Scene scene;
    scene.system.nUmask = kUmask;
    scene.files[pszName] = SceneFile{contents, kPlainMode, 0, 0};
    return scene;
}

// The job's output, after checking that the job is done and left nothing else.
const Bytes& DoneOutput(const JobRun& run, const char* pszSource, const char* pszDest)
{
    FUZZ_CHECK(run.outcome == JobOutcome::Done && run.message.nId == MSG_JOB_DONE);
    FUZZ_CHECK(run.files.size() == 2 && run.files.count(pszSource) == 1 && run.files.count(pszDest) == 1);
    const FileState& output = run.files.at(pszDest);
    FUZZ_CHECK((output.status.st_mode & 07777) == (kPlainMode & ~kUmask));
    return output.contents;
}

int64_t BodyLength(const RoundTripInput& input)
{
    const auto nContent = static_cast<int64_t>(input.content.size());
    return input.method == Method::Blowfish ? 1 + (nContent + 7) / 8 * 8 : nContent;
}

bool ReadTrailerOf(const Bytes& file, TrailerDetails& details)
{
    CMemoryFileLayer files;
    files.PutFile("/file", file, 0600, 0, 0);
    const int nFile = files.OpenAt(AT_FDCWD, "/file", O_RDONLY, 0);
    FUZZ_CHECK(nFile >= 0);
    const bool bRecognised = ReadTrailerDetails(files, nFile, details);
    files.Close(nFile);
    return bRecognised;
}

void CheckTrailer(const RoundTripInput& input, const Bytes& encrypted)
{
    const int64_t nBody = BodyLength(input);
    TrailerDetails details;
    const bool bRecognised = ReadTrailerOf(encrypted, details);
    // Nothing to key a trailer from: an empty content of methods 0 and 1 stays empty.
    if (nBody == 0) {
        FUZZ_CHECK(encrypted.empty() && !bRecognised);
        return;
    }
    FUZZ_CHECK(bRecognised);
    const auto nHeader = static_cast<int64_t>((9 + input.strPassword.size() + 7) / 8 * 8);
    FUZZ_CHECK(details.variant == TrailerVariant::Small);
    FUZZ_CHECK(details.nTrailerLength == nHeader + 5);
    FUZZ_CHECK(details.nDataLength == nBody);
    FUZZ_CHECK(static_cast<int64_t>(encrypted.size()) == nBody + details.nTrailerLength);
    FUZZ_CHECK(details.strPassword == input.strPassword);
    FUZZ_CHECK(details.type == input.type && details.method == input.method);
}

// Methods 0 and 1 start each chunk's keystream afresh, so the first chunk and the
// last (which may be shorter, and for method 0 of the other parity) cover every
// keystream a file of this size uses.
void CheckKeystreamBody(const RoundTripInput& input, const Bytes& encrypted)
{
    const Bytes& content = input.content;
    const auto checkChunk = [&](size_t nFrom) {
        const size_t nLength = std::min(kKeystreamChunk, content.size() - nFrom);
        const Bytes expected = ReferenceKeystreamChunk(MethodNumber(input.method), input.strPassword, input.type.nValue,
                                                       content.data() + nFrom, nLength);
        FUZZ_CHECK(std::memcmp(encrypted.data() + nFrom, expected.data(), nLength) == 0);
    };
    if (content.empty())
        return;
    checkChunk(0);
    const size_t nLastFrom = (content.size() - 1) / kKeystreamChunk * kKeystreamChunk;
    if (nLastFrom != 0)
        checkChunk(nLastFrom);
}

// From the leading byte on: its mask, too, comes from the password and the type.
void CheckBlowfishBody(const RoundTripInput& input, const Bytes& encrypted)
{
    const Bytes expected = ReferenceBody(2, input.strPassword, input.type.nValue, input.content);
    FUZZ_CHECK(std::equal(expected.begin(), expected.end(), encrypted.begin()));
}

JobSettings WithOneChange(const RoundTripInput& input, JobSettings settings)
{
    switch (input.changed) {
    case ChangedSetting::Password:
        if (settings.strPassword.size() < kMaxTrailerPassword)
            settings.strPassword += 'x';
        else
            settings.strPassword.back() = static_cast<char>(settings.strPassword.back() ^ 1);
        break;
    case ChangedSetting::Type: settings.type = TypeIndex((settings.type.nValue + 1) % 15); break;
    case ChangedSetting::Method: settings.method = MethodWithNumber((MethodNumber(settings.method) + 1) % 3); break;
    }
    settings.bForce = input.bForceChanged;
    return settings;
}

void CheckChangedSetting(const RoundTripInput& input, const Bytes& encrypted)
{
    const JobSettings settings = WithOneChange(input, SettingsFor(input, kEncrypted, kDecrypted, Direction::Decrypt));
    // A password whose characters are the recorded bytes in one of the old platform's
    // code pages is the same password: then nothing that counts has changed.
    const bool bSamePassword = input.changed == ChangedSetting::Password &&
                               MatchRecordedPassword(settings.strPassword, input.strPassword).bMatches;
    const JobRun run = RunMemoryJob(SceneWith(kEncrypted, encrypted), settings, FaultPlan{});
    FUZZ_CHECK(run.files.at(kEncrypted).contents == encrypted);
    if (run.outcome == JobOutcome::Done) {
        FUZZ_CHECK(run.message.nId == MSG_JOB_DONE && run.files.size() == 2);
        // Only a file without a trailer, a forced job, or the same password gets this far.
        FUZZ_CHECK(encrypted.empty() || settings.bForce || bSamePassword);
        return;
    }
    FUZZ_CHECK(run.files.size() == 1);
    if (!encrypted.empty() && !settings.bForce && !bSamePassword) {
        FUZZ_CHECK(run.outcome == JobOutcome::Refused && run.message.nId == MSG_TRAILER_MISMATCH);
        return;
    }
    // What is left: method 2's own checks of the size and the padding count.
    FUZZ_CHECK(run.message.nId == MSG_BAD_ENCRYPTED_SIZE || run.message.nId == MSG_BAD_PADDING);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    RoundTripInput input;
    if (!ParseRoundTripInput(pData, nSize, input))
        return 0;

    const JobRun encryption = RunMemoryJob(SceneWith(kPlain, input.content),
                                           SettingsFor(input, kPlain, kEncrypted, Direction::Encrypt), FaultPlan{});
    FUZZ_CHECK(encryption.files.at(kPlain).contents == input.content);
    const Bytes& encrypted = DoneOutput(encryption, kPlain, kEncrypted);
    CheckTrailer(input, encrypted);
    if (input.method == Method::Blowfish)
        CheckBlowfishBody(input, encrypted);
    else
        CheckKeystreamBody(input, encrypted);

    const JobRun decryption = RunMemoryJob(SceneWith(kEncrypted, encrypted),
                                           SettingsFor(input, kEncrypted, kDecrypted, Direction::Decrypt), FaultPlan{});
    FUZZ_CHECK(DoneOutput(decryption, kEncrypted, kDecrypted) == input.content);

    CheckChangedSetting(input, encrypted);
    return 0;
}

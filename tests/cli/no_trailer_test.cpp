// Decrypting a source that has no trailer: an encrypted file cut off before it (a
// broken download) or a plain file. Every encrypted output that holds anything
// ends with a trailer, so the job is refused before any output, unless --force.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <tuple>

#include "format/trailer.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/job_test_support.h"

namespace {

constexpr size_t kPlainSize = 5000;  // whole blocks: a plain file does not fit method 2
const char kPassword[] = "no trailer";

enum class Source { TrailerCutOff, PlainFile };

// Each row is the kind of source, the method (0, 1 or 2) and whether --force is given; the two
// kinds, three methods and two settings of --force make twelve rows.
class NoTrailer : public testing::TestWithParam<std::tuple<Source, int32_t, bool>> {
protected:
    // The source the row stands for, made from the plain bytes.
    std::string MakeSource(Source source, int32_t nMethod)
    {
        // The plain bytes are written for both kinds of source; the cut source is made from them
        // by encrypting.
        WriteFile(m_folder / "plain", PatternBytes(kPlainSize));
        if (source == Source::PlainFile)
            return m_folder / "plain";
        const std::string strMethod = std::to_string(nMethod);
        // Encrypted with the same method that the decryption is later given, so that the bytes
        // before the trailer match what that method reads.
        EXPECT_EQ(RunCli({"encrypt", "-q", "-m", strMethod, m_folder / "plain", m_folder / "enc"}, kPassword).nExit, 0);
        Bytes encrypted = ReadFile(m_folder / "enc");
        const int nFile = open((m_folder / "enc").c_str(), O_RDONLY | O_CLOEXEC);
        // ReadTrailer gives the trailer's length in bytes; cutting that many bytes from the end
        // leaves the encrypted data with no trailer behind it.
        const int32_t nTrailer = ReadTrailer(PosixFileLayer(), nFile);
        close(nFile);
        EXPECT_GT(nTrailer, 0);
        encrypted.resize(encrypted.size() - static_cast<size_t>(nTrailer));
        WriteFile(m_folder / "cut", encrypted);
        return m_folder / "cut";
    }

    CTempFolder m_folder;
};

TEST_P(NoTrailer, IsRefusedUnlessForced)
{
    const auto [source, nMethod, bForce] = GetParam();
    const std::string strSource = MakeSource(source, nMethod);
    // The method is given on the command line in every row, since a source with no trailer records
    // none.
    std::vector<std::string> args = {"decrypt", "-q", "-m", std::to_string(nMethod), strSource, m_folder / "out"};
    if (bForce)
        args.insert(args.begin() + 1, "--force");
    const CliResult result = RunCli(args, kPassword);

    if (!bForce) {
        EXPECT_EQ(result.nExit, 1);
        EXPECT_EQ(result.strErr, "zeltacrypt-cli: " + strSource +
                                     ": the source file has no trailer: it was not encrypted in this format, or it "
                                     "is incomplete\n");
        // The refusal comes before any output: no destination file is left behind.
        EXPECT_FALSE(PathExists(m_folder / "out"));
    } else if (source == Source::TrailerCutOff) {
        EXPECT_EQ(result.nExit, 0) << result.strErr;
        // The same password and method recover the plain bytes exactly, as the cut removed only
        // the trailer.
        EXPECT_EQ(ReadFile(m_folder / "out"), PatternBytes(kPlainSize)) << "the data before the trailer was whole";
    } else if (nMethod == 2) {
        EXPECT_EQ(result.nExit, 1);
        EXPECT_NE(result.strErr.find("does not fit method 2"), std::string::npos) << result.strErr;
        EXPECT_FALSE(PathExists(m_folder / "out"));
    } else {
        EXPECT_EQ(result.nExit, 0) << result.strErr;
        // Methods 0 and 1 decrypt the plain file into something meaningless; only its length, 5000
        // bytes, is checked.
        EXPECT_EQ(ReadFile(m_folder / "out").size(), kPlainSize);
    }
}

std::string NoTrailerName(const testing::TestParamInfo<std::tuple<Source, int32_t, bool>>& param)
{
    const auto [source, nMethod, bForce] = param.param;
    // For example PlainFile, method 2 and --force give "PlainFileMethod2Forced".
    return std::string(source == Source::TrailerCutOff ? "TrailerCutOff" : "PlainFile") + "Method" +
           std::to_string(nMethod) + (bForce ? "Forced" : "");
}

INSTANTIATE_TEST_SUITE_P(Sources, NoTrailer,
                         testing::Combine(testing::Values(Source::TrailerCutOff, Source::PlainFile),
                                          testing::Values(0, 1, 2), testing::Bool()),
                         NoTrailerName);

}  // namespace

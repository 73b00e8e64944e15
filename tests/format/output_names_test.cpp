// The destination the window suggests beside a chosen source: the batch's
// name for it, in the source's own folder, however the path is written.

#include <gtest/gtest.h>

#include "format/output_names.h"

namespace {

struct BesideCase {
    const char* pszName;
    std::string strSource;
    bool bEncrypting;
    std::string strSuggested;
};

class DestinationBeside : public testing::TestWithParam<BesideCase> {};

TEST_P(DestinationBeside, IsTheBatchNameInTheSourcesFolder)
{
    EXPECT_EQ(DestinationBesideSource(GetParam().strSource, GetParam().bEncrypting), GetParam().strSuggested);
}

const BesideCase kBeside[] = {
    {"Encrypting", "/home/ada/letters.odt", true, "/home/ada/letters.odt.enc"},
    {"DecryptingTakesTheEndingAway", "/home/ada/letters.odt.enc", false, "/home/ada/letters.odt"},
    {"DecryptingInAnyLetterCase", "sub/x.ENC", false, "sub/x"},
    {"DecryptingWithoutTheEnding", "/tmp/data.bin", false, "/tmp/data.bin.dec"},
    {"NoFolder", "x.enc", false, "x"},
    {"InTheRoot", "/x", true, "/x.enc"},
    {"DotsAreNoName", "/tmp/..enc", false, "/tmp/..enc.dec"},
    {"FolderWithAFinalSlash", "/tmp/a/", true, "/tmp/a.enc"},
};

INSTANTIATE_TEST_SUITE_P(Sources, DestinationBeside, testing::ValuesIn(kBeside),
                         [](const testing::TestParamInfo<BesideCase>& param) { return param.param.pszName; });

}  // namespace

// File names as the front ends show them: nothing in a name may steer the
// terminal or pass for another name, while ordinary names, UTF-8 included, stay
// as they are.

#include <gtest/gtest.h>

#include "jobs/job_error.h"

namespace {

struct NameCase {
    const char* pszName;
    std::string strPath;
    std::string strShown;
};

class PrintableName : public testing::TestWithParam<NameCase> {};

TEST_P(PrintableName, EscapesWhatCouldSteerATerminal)
{
    EXPECT_EQ(PrintableFileName(GetParam().strPath), GetParam().strShown);
}

const NameCase kNames[] = {
    {"Plain", "/home/ann/report.pdf", "/home/ann/report.pdf"},
    {"Utf8",
     "/tmp/gr\xC3\xBC\xC3\x9F"
     "e \xE2\x82\xAC \xF0\x9F\x94\x91",
     "/tmp/gr\xC3\xBC\xC3\x9F"
     "e \xE2\x82\xAC \xF0\x9F\x94\x91"},
    {"LineBreaks", "a\nb\rc\td", "a\\nb\\rc\\td"},
    {"EscapeSequence", "\x1B[2Jx", "\\x1B[2Jx"},
    {"Delete", "a\x7F", "a\\x7F"},
    {"Backslash", "a\\nb", "a\\\\nb"},
    {"C1Control",
     "a\xC2\x9B"
     "31m",
     "a\\xC2\\x9B31m"},
    {"NoUtf8", "a\xFF\xC3", "a\\xFF\\xC3"},
    {"CutSequence", "a\xE2\x82", "a\\xE2\\x82"},
    {"Nul", std::string("a\0b", 3), "a\\x00b"},
};

INSTANTIATE_TEST_SUITE_P(Names, PrintableName, testing::ValuesIn(kNames),
                         [](const testing::TestParamInfo<NameCase>& param) { return param.param.pszName; });

}  // namespace

// File names as the front ends show them: nothing in a name may steer the
// terminal, turn the name around or pass for another name, while ordinary names,
// UTF-8 in any script included, stay as they are. Whether a name holds anything
// hidden is what the window's hint under a path field goes by.

#include <gtest/gtest.h>

#include "jobs/job_error.h"

namespace {

struct NameCase {
    const char* pszName;
    std::string strPath;
    std::string strShown;
    bool bHidden;  // HasHiddenCharacters: shown otherwise than as its characters (a backslash aside)
};

class PrintableName : public testing::TestWithParam<NameCase> {};

TEST_P(PrintableName, EscapesWhatCouldSteerATerminal)
{
    EXPECT_EQ(PrintableFileName(GetParam().strPath), GetParam().strShown);
    EXPECT_EQ(HasHiddenCharacters(GetParam().strPath), GetParam().bHidden);
}

const NameCase kNames[] = {
    {"Plain", "/home/ann/report.pdf", "/home/ann/report.pdf", false},
    {"Utf8",
     "/tmp/gr\xC3\xBC\xC3\x9F"
     "e \xE2\x82\xAC \xF0\x9F\x94\x91",
     "/tmp/gr\xC3\xBC\xC3\x9F"
     "e \xE2\x82\xAC \xF0\x9F\x94\x91",
     false},
    // Right-to-left letters, and the marks that only set a direction (U+200F), are no controls.
    {"HebrewArabicAndMarks", "\u05E9\u05DC\u05D5\u05DD-\u0645\u0631\u062D\u0628\u0627\u200F.txt",
     "\u05E9\u05DC\u05D5\u05DD-\u0645\u0631\u062D\u0628\u0627\u200F.txt", false},
    {"LineBreaks", "a\nb\rc\td", "a\\nb\\rc\\td", true},
    {"EscapeSequence", "\x1B[2Jx", "\\x1B[2Jx", true},
    {"Delete", "a\x7F", "a\\x7F", true},
    {"Backslash", "a\\nb", "a\\\\nb", false},
    {"C1Control",
     "a\xC2\x9B"
     "31m",
     "a\\xC2\\x9B31m", true},
    {"RightToLeftOverride", "invoice\u202Efdp.exe", "invoice\\u202Efdp.exe", true},
    {"EmbeddingsAndTheirEnd", "\u202A\u202B\u202C\u202Dx", "\\u202A\\u202B\\u202C\\u202Dx", true},
    {"Isolates", "\u2066\u2067\u2068\u2069x", "\\u2066\\u2067\\u2068\\u2069x", true},
    // The code points just outside the two ranges stay as they are.
    {"NeighboursOfTheControls", "a\u2029b\u202Fc\u2065d\u206Ae", "a\u2029b\u202Fc\u2065d\u206Ae", false},
    {"NoUtf8", "a\xFF\xC3", "a\\xFF\\xC3", true},
    {"CutSequence", "a\xE2\x82", "a\\xE2\\x82", true},
    // Longer forms than UTF-8 allows, and surrogates, are no UTF-8 either: an
    // overlong ESC or U+202E must not reach a lenient terminal.
    {"OverlongEscape", "a\xE0\x80\x9B", "a\\xE0\\x80\\x9B", true},
    {"OverlongOverride", "a\xF0\x82\x80\xAE", "a\\xF0\\x82\\x80\\xAE", true},
    {"Surrogate", "a\xED\xA0\x80", "a\\xED\\xA0\\x80", true},
    {"BeyondUnicode", "a\xF4\x90\x80\x80", "a\\xF4\\x90\\x80\\x80", true},
    {"Nul", std::string("a\0b", 3), "a\\x00b", true},
};

INSTANTIATE_TEST_SUITE_P(Names, PrintableName, testing::ValuesIn(kNames),
                         [](const testing::TestParamInfo<NameCase>& param) { return param.param.pszName; });

}  // namespace

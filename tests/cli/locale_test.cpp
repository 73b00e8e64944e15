// The command line in the user's language: a refusal each way, its message
// from the catalogue of the language the locale asks for and the system's
// reason from glibc's own translations, in the locale's codeset; where the
// locale is not installed, the message still follows the language and the
// reason stays English. Both programs' help in German. And what does not change
// with the locale: the bytes a job writes, whatever language the user speaks
// (the dotless i of Turkish included), and the numbers the program prints.
//
// The locales come from localedef into a folder of the build (LOCPATH), so
// that the system needs none of them installed.

#include <gtest/gtest.h>

#include <locale.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "res/message_ids.h"
#include "res/message_translation.h"
#include "res/messages.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/job_test_support.h"

namespace {

// A locale made once into the build's folder of test locales and kept there;
// the path of that folder. Made beside its place and renamed, so that tests
// running at once never see half of one.
std::string MadeLocale(const std::string& strName)
{
    const std::string strFolder = ZELTA_TEST_LOCALES;
    const std::string strPath = strFolder + "/" + strName;
    if (PathExists(strPath + "/LC_CTYPE"))
        return strFolder;
    std::filesystem::create_directories(strFolder);
    const std::string strInput = strName.substr(0, strName.find('.'));
    const std::string strCharmap = strName.substr(strName.find('.') + 1);
    const std::string strTemporary = strPath + ".part" + std::to_string(getpid());
    // -c: localedef counts its warnings as a failure; the locale it writes is whole.
    const std::string strCommand =
        "localedef -c -i " + strInput + " -f " + strCharmap + " '" + strTemporary + "' >/dev/null 2>&1";
    const int nStatus = std::system(strCommand.c_str());
    if (!PathExists(strTemporary + "/LC_CTYPE")) {
        ADD_FAILURE() << strCommand << " made no locale (status " << nStatus << "): Debian's package locales "
                      << "brings localedef and the sources (scripts/install-deps.sh test)";
        return strFolder;
    }
    if (rename(strTemporary.c_str(), strPath.c_str()) != 0)
        std::filesystem::remove_all(strTemporary);  // another test made it meanwhile
    return strFolder;
}

// A run under locale strLocale, made in the build's folder of locales.
CliRun InLocale(const std::string& strLocale)
{
    CliRun run;
    run.environment = {"LANG=" + strLocale, "LOCPATH=" + MadeLocale(strLocale)};
    return run;
}

// What glibc says for nError in strLocale, as a program under that locale says it.
std::string ReasonIn(const std::string& strLocale, int nError)
{
    const CScopedEnvironment path("LOCPATH", MadeLocale(strLocale).c_str());
    const CScopedEnvironment language("LANGUAGE", nullptr);  // it would come before the locale
    const locale_t locale = newlocale(LC_ALL_MASK, strLocale.c_str(), static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) {
        ADD_FAILURE() << "no locale " << strLocale;
        return {};
    }
    const std::string strReason = strerror_l(nError, locale);
    freelocale(locale);
    return strReason;
}

// Message nId as the catalogues give it for languages, in UTF-8.
std::string MessageIn(const std::vector<std::string>& languages, int32_t nId)
{
    UseMessageLanguages(languages, "UTF-8");
    const std::string strText = LoadMessage(nId);
    UseMessageLanguages({}, "UTF-8");
    return strText;
}

class LocaleTest : public testing::Test {
protected:
    CTempFolder m_folder;
};

struct RefusalRow {
    const char* pszName;
    const char* pszLocale;
    bool bEncrypting;  // encrypting into a folder that is not there, or decrypting a folder
    // The clause and the reason as the user reads them; null: as the language's
    // catalogue and glibc give them (a language whose translators may not have
    // finished yet).
    const char* pszClause;
    const char* pszReason;
    bool bInstalled = true;  // false: LOCPATH names a folder without the locale
};

class RefusalLines : public LocaleTest, public testing::WithParamInterface<RefusalRow> {};

TEST_P(RefusalLines, SayMessageAndReasonInTheLanguageAskedFor)
{
    const RefusalRow& row = GetParam();
    WriteFile(m_folder / "plain.txt", PatternBytes(100));
    mkdir((m_folder / "folder").c_str(), 0700);
    CliRun run = InLocale(row.pszLocale);
    if (!row.bInstalled)
        run.environment.back() = "LOCPATH=" + m_folder.Path();
    run.pszPassword = "pass";
    const std::string strFile = row.bEncrypting ? m_folder / "missing/out.enc" : m_folder / "folder";
    run.args = {row.bEncrypting ? "encrypt" : "decrypt", row.bEncrypting ? m_folder / "plain.txt" : strFile,
                row.bEncrypting ? strFile : m_folder / "out.txt"};
    const int32_t nClause = row.bEncrypting ? MSG_DEST_UNCREATABLE_CLAUSE : MSG_SOURCE_UNREADABLE_CLAUSE;
    const int nError = row.bEncrypting ? ENOENT : EISDIR;
    const std::string strLanguage = std::string(row.pszLocale).substr(0, 2);
    const std::string strClause = row.pszClause != nullptr ? row.pszClause : MessageIn({strLanguage}, nClause);
    const std::string strReason = row.pszReason != nullptr ? row.pszReason : ReasonIn(row.pszLocale, nError);
    if (row.bInstalled) {
        EXPECT_NE(strReason, strerror(nError)) << "glibc's translations (Debian's libc-l10n) are missing";
    }

    const CliResult result = RunCli(run);
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strErr, "zeltacrypt-cli: " + strFile + ": " + strClause + ": " + strReason + "\n");
}

const RefusalRow kRefusalRows[] = {
    {"GermanEncrypting", "de_DE.UTF-8", true, "die Zieldatei kann nicht erstellt oder beschrieben werden",
     "Datei oder Verzeichnis nicht gefunden"},
    {"GermanDecrypting", "de_DE.UTF-8", false,
     "die Quelldatei kann nicht zum Lesen ge\xC3\xB6"
     "ffnet werden",
     "Ist ein Verzeichnis"},
    {"FrenchEncrypting", "fr_FR.UTF-8", true, nullptr, nullptr},
    {"FrenchDecrypting", "fr_FR.UTF-8", false, nullptr, nullptr},
    // The terminal's codeset: Latin-1 bytes, the message's and the reason's alike.
    {"GermanInLatin1", "de_DE.ISO-8859-1", false,
     "die Quelldatei kann nicht zum Lesen ge\xF6"
     "ffnet werden",
     "Ist ein Verzeichnis"},
    // setlocale fails: the system speaks English, the message still German.
    {"GermanNotInstalled", "de_DE.UTF-8", true, "die Zieldatei kann nicht erstellt oder beschrieben werden",
     "No such file or directory", false},
};

INSTANTIATE_TEST_SUITE_P(Languages, RefusalLines, testing::ValuesIn(kRefusalRows),
                         [](const testing::TestParamInfo<RefusalRow>& rowInfo) { return rowInfo.param.pszName; });

TEST_F(LocaleTest, BothProgramsHelpInGerman)
{
    std::vector<std::pair<std::string, std::string>> programs = {{ZELTA_CLI_PROGRAM, "zeltacrypt-cli encrypt"}};
#ifdef ZELTA_WINDOW_PROGRAM
    programs.emplace_back(ZELTA_WINDOW_PROGRAM, "zeltacrypt [SOURCE [DESTINATION]]");
#endif
    for (const auto& [strProgram, strFirstLine] : programs) {
        SCOPED_TRACE(strProgram);
        CliRun run = InLocale("de_DE.UTF-8");
        run.strProgram = strProgram;
        run.args = {"--help"};
        const CliResult result = RunCli(run);
        EXPECT_EQ(result.nExit, 0);
        EXPECT_EQ(result.strOut.rfind("Aufruf: " + strFirstLine, 0), 0U) << result.strOut;
    }
}

// The digits of a text, in order: what info says of a file, its words aside.
std::vector<std::string> NumbersIn(const std::string& strText)
{
    std::vector<std::string> numbers;
    const std::regex number("[0-9][0-9.,' ]*[0-9]|[0-9]");
    for (auto it = std::sregex_iterator(strText.begin(), strText.end(), number); it != std::sregex_iterator(); ++it)
        numbers.push_back(it->str());
    return numbers;
}

// The same jobs under C, German and Turkish: the same bytes out, the same
// plaintext back, the same numbers said. The password holds Turkish's dotted
// capital I and dotless small i, keyed in code page 1254 and found again by
// itself when decrypting.
TEST_F(LocaleTest, JobsWriteTheSameBytesInEveryLocale)
{
    const Bytes plain = PatternBytes(123457);
    WriteFile(m_folder / "plain.bin", plain);
    struct Job {
        const char* pszName;
        std::vector<std::string> options;
    };
    const Job jobs[] = {
        {"method2-cp1254", {"-m", "2", "-t", "8", "--password-encoding", "CP1254"}},
        {"method0-utf8", {"-m", "0", "-t", "3"}},
    };
    const char* const apszLocales[] = {"C", "de_DE.UTF-8", "tr_TR.UTF-8"};
    for (const Job& job : jobs) {
        SCOPED_TRACE(job.pszName);
        Bytes first;
        std::vector<std::string> firstNumbers;
        for (const char* pszLocale : apszLocales) {
            SCOPED_TRACE(pszLocale);
            // Named alike in every locale: info names the file.
            const std::string strOut = m_folder / (std::string(job.pszName) + ".enc");
            CliRun run = std::string(pszLocale) == "C" ? CliRun() : InLocale(pszLocale);
            run.pszPassword = "\xC4\xB0stanbul \xC4\xB1i";
            run.args = {"encrypt", "-q"};
            run.args.insert(run.args.end(), job.options.begin(), job.options.end());
            run.args.insert(run.args.end(), {m_folder / "plain.bin", strOut});
            ASSERT_EQ(RunCli(run).nExit, 0);

            run.args = {"decrypt", "-q", strOut, strOut + ".back"};
            ASSERT_EQ(RunCli(run).nExit, 0);
            EXPECT_EQ(ReadFile(strOut + ".back"), plain);

            run.args = {"info", strOut};
            const CliResult info = RunCli(run);
            ASSERT_EQ(info.nExit, 0);
            const std::vector<std::string> numbers = NumbersIn(info.strOut);
            // The data length, six digits without a separator for thousands.
            EXPECT_TRUE(std::any_of(numbers.begin(), numbers.end(), [](const std::string& strNumber) {
                return strNumber.rfind("1234", 0) == 0 && strNumber.size() == 6;
            })) << info.strOut;

            const Bytes encrypted = ReadFile(strOut);
            if (first.empty()) {
                first = encrypted;
                firstNumbers = numbers;
            }
            EXPECT_EQ(encrypted, first);
            EXPECT_EQ(numbers, firstNumbers) << info.strOut;
        }
    }
}

}  // namespace

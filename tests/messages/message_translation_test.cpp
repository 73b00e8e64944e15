// The translations LoadMessage gives once a language is chosen: from the first
// language asked for that translates a message, in the codeset asked for,
// English otherwise. German is complete; the other catalogues may not be.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/message_ids.h"
#include "res/message_translation.h"
#include "res/messages.h"

namespace {

class MessageTranslation : public testing::Test {
protected:
    void TearDown() override { UseMessageLanguages({}, "UTF-8"); }
};

TEST_F(MessageTranslation, CarriesEveryLanguageOfTheCatalogues)
{
    const std::vector<std::string> expected = {"ar", "cs", "de", "el", "es", "fr", "he", "ja",    "ko",
                                               "lt", "pl", "ru", "th", "tr", "uk", "vi", "zh_CN", "zh_TW"};
    EXPECT_EQ(CarriedMessageLanguages(), expected);
}

TEST_F(MessageTranslation, TakesEachMessageFromTheFirstLanguageThatHasIt)
{
    const std::string strEnglish = LoadMessage(MSG_ENCRYPT);
    UseMessageLanguages({"xx", "de_AT", "de"}, "UTF-8");
    EXPECT_EQ(MessageLanguagesInUse(), std::vector<std::string>{"de"});
    EXPECT_EQ(LoadMessage(MSG_ENCRYPT), "&Verschl\xC3\xBCsseln");
    EXPECT_EQ(FormatMessageArgs<MSG_CLI_BATCH_SUMMARY>(2, 1), "2 erledigt, 1 fehlgeschlagen");
    // Untranslated everywhere: English.
    EXPECT_EQ(LoadMessage(MSG_HOME_PAGE), "https://zelta-crypt.example.org/");

    UseMessageLanguages({"xx"}, "UTF-8");
    EXPECT_TRUE(MessageLanguagesInUse().empty());
    EXPECT_EQ(LoadMessage(MSG_ENCRYPT), strEnglish);
}

TEST_F(MessageTranslation, ComesInTheCodesetAskedFor)
{
    UseMessageLanguages({"de"}, "ISO-8859-1");
    EXPECT_EQ(LoadMessage(MSG_ENCRYPT), "&Verschl\xFCsseln");
    // Seven bits hold no umlaut, and a row of question marks helps nobody: English.
    UseMessageLanguages({"de"}, "ANSI_X3.4-1968");
    EXPECT_EQ(LoadMessage(MSG_ENCRYPT), "&Encrypt");
    EXPECT_EQ(LoadMessage(MSG_JOB_DONE), "Fertig.");
}

}  // namespace

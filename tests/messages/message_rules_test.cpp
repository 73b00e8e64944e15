#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "res/message_catalogue.h"
#include "res/message_clauses.h"
#include "res/message_rules.h"

namespace {

TEST(PlaceholderKinds, GivesWhatEachNumberTakes)
{
    const struct {
        const char* pszText;
        const char* pszKinds;
    } cases[] = {
        {"", ""},
        {"no placeholder", ""},
        {"%s", "s"},
        {"%d%% - Zelta Crypt", "d"},
        {"%1$s", "s"},
        {"%1$s: %2$d", "sd"},
        {"%2$d before %1$s", "sd"},
        {"%1$s, again %1$s", "s"},
        {"%3$s %1$d %2$d %1$d", "dds"},
        {"100%%: %1$d", "d"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.pszText);
        EXPECT_EQ(PlaceholderKinds(test.pszText), test.pszKinds);
    }
}

// What a translation checked as c-format could not fill, and what the
// window's one-placeholder hosts would show unfilled, is refused.
TEST(PlaceholderKinds, RefusesTextsThatBreakTheRules)
{
    const char* const apszBad[] = {
        "%x",              // unknown conversion
        "ends in %",       // a lone '%'
        "%0$s",            // numbers start at 1
        "%10$s",           // at most 9
        "%1$x",            // unknown conversion of a numbered one
        "%1$",             // cut short
        "%1s",             // no '$'
        "%s and %s",       // two without a number
        "%s and %1$s",     // mixed
        "%1$d and %d",     // mixed, the other way round
        "%2$s",            // 1 missing
        "%1$s %3$d",       // 2 missing
        "%1$s then %1$d",  // one number, two conversions
        "100%% sure",      // shown as it stands: "%%" would show twice
        "%%",              // the same, alone
    };
    for (const char* pszBad : apszBad) {
        SCOPED_TRACE(pszBad);
        EXPECT_THROW(PlaceholderKinds(pszBad), std::invalid_argument);
    }
}

}  // namespace

namespace {

MessageCatalogue CatalogueOf(const std::string& strText)
{
    std::istringstream in(strText);
    return ParseMessageCatalogue(in);
}

TEST(ClauseForms, PairEachClauseWithItsMessage)
{
    const MessageCatalogue catalogue = CatalogueOf("3015 MSG_READ_FAILED \"Reading failed: %s\"\n"
                                                   "3016 MSG_DONE \"Done.\"\n"
                                                   "4015 MSG_READ_FAILED_CLAUSE \"reading failed: %s\"\n");
    const std::map<int32_t, int32_t> expected = {{3015, 4015}};
    EXPECT_EQ(ClauseForms(catalogue), expected);
}

// The command line fills a clause with its message's arguments.
TEST(ClauseForms, RefuseAClauseWithoutItsMessageOrWithOtherPlaceholders)
{
    const char* const apszBad[] = {
        "4009 MSG_DONE_CLAUSE \"done\"\n",
        "3015 MSG_READ_FAILED \"Reading failed: %s\"\n4015 MSG_READ_FAILED_CLAUSE \"reading failed\"\n",
        "3015 MSG_READ_FAILED \"Reading failed: %s\"\n4015 MSG_READ_FAILED_CLAUSE \"reading failed: %d\"\n",
        "3009 MSG_DONE \"Done.\"\n4009 MSG_DONE_CLAUSE \"done: %1$s\"\n",
    };
    for (const char* pszBad : apszBad) {
        SCOPED_TRACE(pszBad);
        const MessageCatalogue catalogue = CatalogueOf(pszBad);
        EXPECT_THROW(ClauseForms(catalogue), std::invalid_argument);
    }
}

}  // namespace

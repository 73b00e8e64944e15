#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "res/message_catalogue.h"

namespace {

MessageCatalogue Parse(const std::string& strText)
{
    std::istringstream in(strText);
    return ParseMessageCatalogue(in);
}

TEST(MessageCatalogue, ReadsIdsNamesAndQuotedTextsWithEscapes)
{
    const MessageCatalogue catalogue = Parse("# comment\n"
                                             "\n"
                                             "2000 MSG_TITLE \"Zelta Crypt\"\n"
                                             "  2001\tMSG_2\t \"  padded  \"  \r\n"
                                             "3006 MSG_SAY \"Say \\\"%s\\\"\\\\\\n\\tnext\"\n"
                                             "3007 M \"\"\n");
    const MessageCatalogue expected = {
        {2000, {"MSG_TITLE", "Zelta Crypt"}},
        {2001, {"MSG_2", "  padded  "}},
        {3006, {"MSG_SAY", "Say \"%s\"\\\n\tnext"}},
        {3007, {"M", ""}},
    };
    EXPECT_EQ(catalogue, expected);
}

TEST(MessageCatalogue, RefusesMalformedLinesNamingTheLine)
{
    const char* const apszBad[] = {
        "2000 M Zelta",             // text not quoted
        "2000 M \"Zelta",           // no closing quote
        "2000 M \"Zelta\\",         // escape at the end of the line
        "2000 M \"a\\qb\"",         // unknown escape
        "2000 M \"Zelta\" Crypt",   // text after the closing quote
        "2000M \"Zelta\"",          // no blank after the id
        "2000 M\"Zelta\"",          // no blank after the name
        "2000 \"Zelta\"",           // no name
        "2000 msg \"Zelta\"",       // name not a constant's
        "2000 _M \"Zelta\"",        // name not starting with a capital
        "2000 M-N \"Zelta\"",       // name with a character a constant cannot hold
        "M \"Zelta\"",              // no id
        "2000 M",                   // no text
        "99999999999 M \"Zelta\"",  // id out of range
        "\"goes on\"",              // a text going on with no message above it
        "2000 M \"%2$s\"",          // placeholder 1 missing
        "2000 M \"%1$x\"",          // unknown placeholder
    };
    for (const char* pszBad : apszBad) {
        SCOPED_TRACE(pszBad);
        try {
            Parse(std::string("# first\n") + pszBad + "\n");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
        }
    }
}

TEST(MessageCatalogue, ReadsATextGoingOnOverTheLinesBelowIt)
{
    const MessageCatalogue catalogue = Parse("3120 MSG_USAGE \"Usage: a\\n\"\n"
                                             "                \"       b\\n\"  \n"
                                             "\t\"%1$s\"\n"
                                             "3121 MSG_NEXT \"next\"\n");
    const MessageCatalogue expected = {
        {3120, {"MSG_USAGE", "Usage: a\n       b\n%1$s"}},
        {3121, {"MSG_NEXT", "next"}},
    };
    EXPECT_EQ(catalogue, expected);
}

// A blank or comment line ends a message: a quoted line after it belongs to none.
// Placeholders are checked on the whole text, and the message's line is named.
TEST(MessageCatalogue, RefusesALooseContinuationOrAWholeTextThatBreaksTheRules)
{
    for (const char* pszText : {"2000 M \"a\"\n\n\"b\"\n", "2000 M \"a\"\n# c\n\"b\"\n"}) {
        SCOPED_TRACE(pszText);
        EXPECT_THROW(Parse(pszText), std::runtime_error);
    }
    try {
        Parse("2000 A \"a\"\n2001 M \"%1$s \"\n  \"%3$s\"\n2002 B \"b\"\n");
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("line 2:"), std::string::npos) << e.what();
    }
}

TEST(MessageCatalogue, RefusesARepeatedIdOrName)
{
    EXPECT_THROW(Parse("2000 A \"a\"\n2000 B \"b\"\n"), std::runtime_error);
    EXPECT_THROW(Parse("2000 A \"a\"\n2001 A \"b\"\n"), std::runtime_error);
}

TEST(MessageCatalogue, ReportsAMissingFile)
{
    EXPECT_THROW(ReadMessageCatalogueFile("/nonexistent/messages.txt"), std::runtime_error);
}

}  // namespace

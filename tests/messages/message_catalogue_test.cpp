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

TEST(MessageCatalogue, ReadsIdsAndQuotedTextsWithEscapes)
{
    const MessageCatalogue catalogue = Parse(
        "# comment\n"
        "\n"
        "2000 \"Zelta Crypt\"\n"
        "  2001\t\"  padded  \"  \r\n"
        "3006 \"Say \\\"%s\\\"\\\\\\n\\tnext\"\n"
        "3007 \"\"\n");
    const MessageCatalogue expected = {
        {2000, "Zelta Crypt"},
        {2001, "  padded  "},
        {3006, "Say \"%s\"\\\n\tnext"},
        {3007, ""},
    };
    EXPECT_EQ(catalogue, expected);
}

TEST(MessageCatalogue, RefusesMalformedLinesNamingTheLine)
{
    const char* const apszBad[] = {
        "2000 Zelta",             // text not quoted
        "2000 \"Zelta",           // no closing quote
        "2000 \"Zelta\\",         // escape at the end of the line
        "2000 \"a\\qb\"",         // unknown escape
        "2000 \"Zelta\" Crypt",   // text after the closing quote
        "2000\"Zelta\"",          // no blank after the id
        "\"Zelta\"",              // no id
        "2000",                   // no text
        "99999999999 \"Zelta\"",  // id out of range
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

TEST(MessageCatalogue, RefusesARepeatedId)
{
    EXPECT_THROW(Parse("2000 \"a\"\n2000 \"b\"\n"), std::runtime_error);
}

TEST(MessageCatalogue, ReportsAMissingFile)
{
    EXPECT_THROW(ReadMessageCatalogueFile("/nonexistent/messages.txt"), std::runtime_error);
}

}  // namespace

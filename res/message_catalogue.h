#pragma once
#include <cstdint>
#include <istream>
#include <map>
#include <string>

// The readable message catalogue (res/messages.txt), read by the encoder at
// build time and by the tests; the programs never read it.
//
// One message a line: its id, its name (a capital, then capitals, digits and
// underscores: the constant the code uses), then its text in double quotes with
// the escapes \" \\ \n and \t, each apart from the next by blanks. A line that
// starts with a double quote (after blanks) goes on with the text of the
// message right above it. Blank lines and lines starting with '#' are skipped.
struct CatalogueMessage {
    std::string strName;
    std::string strText;

    bool operator==(const CatalogueMessage&) const = default;
};

using MessageCatalogue = std::map<int32_t, CatalogueMessage>;

// Throws std::runtime_error naming the line for a malformed line, a repeated id
// or a repeated name, a text going on with no message above it, or a text whose
// placeholders break the rules (PlaceholderKinds, res/message_rules.h).
MessageCatalogue ParseMessageCatalogue(std::istream& in);
MessageCatalogue ReadMessageCatalogueFile(const std::string& strPath);

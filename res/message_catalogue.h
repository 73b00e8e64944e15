#pragma once
#include <cstdint>
#include <istream>
#include <map>
#include <string>

// The readable message catalogue (res/messages.txt), read by the encoder at
// build time and by the tests; the programs never read it.
//
// One message a line: its id, blanks, then its text in double quotes with the
// escapes \" \\ \n and \t. Blank lines and lines starting with '#' are skipped.
using MessageCatalogue = std::map<int32_t, std::string>;

// Throws std::runtime_error naming the line for a malformed line or a repeated id.
MessageCatalogue ParseMessageCatalogue(std::istream& in);
MessageCatalogue ReadMessageCatalogueFile(const std::string& strPath);

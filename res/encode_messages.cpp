// Build-time tool: encodes the message catalogue into the C++ source of the
// program's string table, so that the programs carry no readable text of
// their own messages, and writes the header of the messages' named ids, so
// that the catalogue is the one place where an id is given its number.
//
//   zelta_message_encoder CATALOGUE OUTPUT.cpp OUTPUT_IDS.h

#include <cstdio>
#include <exception>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "res/build_output.h"
#include "res/message_catalogue.h"
#include "res/message_clauses.h"
#include "res/message_encoder.h"
#include "res/message_rules.h"
#include "res/message_symbols.h"
#include "res/message_tables.h"

namespace {

// Every byte as a hex escape: no readable character reaches the source, and
// an escape always ends at the next backslash or quote.
std::string ToEscapedLiteral(const std::string& strBytes)
{
    std::string strLiteral = "\"";
    char szByte[8];
    for (const char c : strBytes) {
        std::snprintf(szByte, sizeof szByte, "\\x%02X", static_cast<unsigned char>(c));
        strLiteral += szByte;
    }
    return strLiteral + "\"";
}

template <size_t N>
std::string ToByteList(const std::array<unsigned char, N>& bytes)
{
    std::string strList = "{";
    char szByte[8];
    for (size_t i = 0; i < N; ++i) {
        std::snprintf(szByte, sizeof szByte, "%s0x%02X", i == 0 ? "" : ", ", bytes[i]);
        strList += szByte;
    }
    return strList + "}";
}

// The tables as stored, after checking that they decode back to themselves.
StoredMessageTables StoredTablesFor(const MessageTables& tables)
{
    const std::string strFault = FindMessageTableFault(tables);
    if (!strFault.empty()) {
        throw std::runtime_error("unusable symbol tables: " + strFault);
    }
    StoredMessageTables stored = ScrambleMessageTables(tables);
    if (!(PrepareMessageTables(stored) == tables)) {
        throw std::runtime_error("the stored tables do not prepare back into the chosen ones");
    }
    return stored;
}

std::string WriteTableSource(const StoredMessageTables& stored)
{
    std::ostringstream out;
    out << "const StoredMessageTables kStoredMessageTables = {\n"
        << "    " << ToByteList(stored.abCapitals) << ",\n"
        << "    " << ToByteList(stored.abSmallLetters) << ",\n"
        << "    " << ToByteList(stored.abDigits) << ",\n"
        << "    " << static_cast<int>(stored.bCapitalMarker) << ",\n"
        << "    " << ToByteList(stored.abLiteralMarkers) << ",\n"
        << "};\n\n";
    return out.str();
}

std::string WriteMessageSource(const MessageCatalogue& catalogue, const MessageTables& tables)
{
    std::ostringstream out;
    out << "const EncodedMessage kEncodedMessages[] = {\n";
    for (const auto& [nId, message] : catalogue) {
        try {
            out << "    {" << nId << ", " << ToEscapedLiteral(EncodeMessageText(message.strText, tables)) << "},\n";
        } catch (const std::invalid_argument& e) {
            throw std::runtime_error("message " + std::to_string(nId) + ": " + e.what());
        }
    }
    out << "};\n\n"
        << "const size_t kEncodedMessageCount = " << catalogue.size() << ";\n\n";
    return out.str();
}

// The names, plain: a translation is found by its message's name.
std::string WriteNameSource(const MessageCatalogue& catalogue)
{
    std::ostringstream out;
    out << "const char* const kMessageNames[] = {\n";
    for (const auto& entry : catalogue) {
        out << "    \"" << entry.second.strName << "\",\n";
    }
    out << "};\n";
    return out.str();
}

std::string WriteSource(const MessageCatalogue& catalogue)
{
    const MessageTables tables = ChosenMessageTables();
    return "// Written by zelta_message_encoder from the message catalogue. Do not edit.\n"
           "#include \"res/message_store.h\"\n\n" +
           WriteTableSource(StoredTablesFor(tables)) + WriteMessageSource(catalogue, tables) +
           WriteNameSource(catalogue);
}

// Ids only, and what each text's placeholders take: the texts stay out of every
// file that code includes.
std::string WriteIdHeader(const MessageCatalogue& catalogue)
{
    std::ostringstream out;
    out << "// Written by zelta_message_encoder from the message catalogue (res/messages.txt).\n"
        << "// Do not edit: give a message its name there.\n"
        << "#pragma once\n"
        << "#include <cstdint>\n"
        << "#include <string_view>\n\n"
        << "enum MessageId : int32_t {\n";
    for (const auto& [nId, message] : catalogue) {
        out << "    " << message.strName << " = " << nId << ",\n";
    }
    out << "};\n\n"
        << "// What the placeholders of message nId take, in their numbered order: 's' a\n"
        << "// string, 'd' an integer; empty for a text without placeholders.\n"
        << "constexpr std::string_view MessageArgumentKinds(MessageId nId)\n"
        << "{\n"
        << "    switch (nId) {\n";
    for (const auto& [nId, message] : catalogue) {
        if (const std::string strKinds = PlaceholderKinds(message.strText); !strKinds.empty()) {
            out << "    case " << message.strName << ": return \"" << strKinds << "\";\n";
        }
    }
    out << "    default: return {};\n"
        << "    }\n"
        << "}\n\n"
        << "// The message that the command line sets between a file's name and the\n"
        << "// system's reason in place of nId: its clause form, or nId itself when it has none.\n"
        << "constexpr MessageId ClauseFormOf(MessageId nId)\n"
        << "{\n"
        << "    switch (nId) {\n";
    for (const auto& [nId, nClauseId] : ClauseForms(catalogue)) {
        out << "    case " << catalogue.at(nId).strName << ": return " << catalogue.at(nClauseId).strName << ";\n";
    }
    out << "    default: return nId;\n"
        << "    }\n"
        << "}\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: zelta_message_encoder CATALOGUE OUTPUT.cpp OUTPUT_IDS.h\n";
        return 2;
    }
    try {
        const MessageCatalogue catalogue = ReadMessageCatalogueFile(argv[1]);
        WriteFileWhole(argv[2], WriteSource(catalogue));
        WriteFileWhole(argv[3], WriteIdHeader(catalogue));
    } catch (const std::exception& e) {
        std::cerr << "zelta_message_encoder: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

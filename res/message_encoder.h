#pragma once
#include <string>

#include "res/message_tables.h"

// Build-time side of the message table: never linked into the programs.

// Encodes strPlain for DecodeMessageText: a capital as the capital marker and
// its symbol, a small letter or digit as its symbol, any other byte (UTF-8
// included) as a literal marker and the byte itself, the literal markers taken
// in turn. Throws std::invalid_argument for a zero byte, which would end the
// encoded text early.
std::string EncodeMessageText(const std::string& strPlain, const MessageTables& tables);

// Why these tables cannot encode every text so that it decodes back (empty
// when they can): a zero symbol, a missing terminating zero, a repeated
// symbol, or a marker that the small-letter or digit lookup would take first.
std::string FindMessageTableFault(const MessageTables& tables);

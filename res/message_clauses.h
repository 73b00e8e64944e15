#pragma once
#include <cstdint>
#include <map>

#include "res/message_catalogue.h"

// Build-time side of the clause forms (res/messages.txt): a message named
// MSG_X_CLAUSE is the form of MSG_X that the command line sets between a
// file's name and the system's reason.

// Each message that has a clause form, with the id of that form. Throws
// std::invalid_argument naming a clause form without a message of its name, or
// one whose placeholders take other arguments than its message's (the command
// line fills it with the same ones).
std::map<int32_t, int32_t> ClauseForms(const MessageCatalogue& catalogue);

#pragma once
#include <cstddef>
#include <cstdint>

#include "res/message_tables.h"

// The encoded string table. The message encoder writes its contents at build
// time from the catalogue (res/messages.txt); nothing here is readable text
// but the messages' names.

struct EncodedMessage {
    int32_t nId;
    const char* pszText;  // encoded, zero-terminated
};

extern const StoredMessageTables kStoredMessageTables;

// Sorted by id, each id once.
extern const EncodedMessage kEncodedMessages[];
extern const size_t kEncodedMessageCount;

// The name of each message ("MSG_TITLE"), in the order of kEncodedMessages: a
// translation is found under its message's name and English text.
extern const char* const kMessageNames[];

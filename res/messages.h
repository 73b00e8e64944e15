#pragma once
#include <cstdint>
#include <string>

// Decodes message nId of the encoded string table; empty text for an unknown id.
std::string LoadMessage(int32_t nId);

// Decodes one encoded text with the program's symbol tables. The text ends at
// its first zero byte; a marker with nothing after it ends the text.
std::string DecodeMessageText(const std::string& strEncoded);

// Message nId with its one "%s" placeholder filled with strArg, or its one
// "%d" filled with nValue; "%%" becomes "%". Only the message text is a
// format: the argument is copied as it stands, so a path or a system's reason
// that holds '%' cannot change the result. A message without the placeholder
// comes back unchanged (apart from "%%").
std::string FormatMessage(int32_t nId, const std::string& strArg);
std::string FormatMessageInt(int32_t nId, int nValue);

#pragma once
#include <cstdint>
#include <string>

// Decodes message nId of the encoded string table; empty text for an unknown id.
std::string LoadMessage(int32_t nId);

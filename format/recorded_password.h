#pragma once
#include <cstddef>
#include <span>
#include <string>

// A trailer records the password's bytes as they keyed the file. A file made on
// the old platform holds them in the 8-bit code page the password was typed in
// there; here the same characters arrive as UTF-8. These find out which.

struct PasswordCodePage {
    int nNumber;              // as the old platform numbers it: 1252, 932, ...
    const char* pszEncoding;  // its name for iconv
};

// The old platform's 8-bit code pages, in the order they are tried: Western
// European first, as the most common, then the rest of the single-byte ones,
// then the East Asian double-byte ones.
std::span<const PasswordCodePage> PasswordCodePages();

struct RecordedPasswordMatch {
    bool bMatches = false;  // strRecorded holds the typed password's characters
    int nCodePage = 0;      // the code page they are in there; 0: the bytes as typed
};

// Whether the recorded bytes are the typed password: the bytes as typed, else
// the characters in each code page of PasswordCodePages() in turn, the first
// whose bytes equal the recorded ones winning. A match means the recorded bytes
// are the key material. The encodings are wiped after the comparison.
RecordedPasswordMatch MatchRecordedPassword(const std::string& strTyped, const std::string& strRecorded);

// The fewest bytes the typed password takes: as typed, or in any of those code
// pages that can hold it.
size_t ShortestPasswordEncoding(const std::string& strTyped);

#pragma once
#include <string>

// Passwords are key material byte for byte. Here they are typed as UTF-8; the
// old platform took them in its 8-bit code page. These write the same
// characters in another encoding, through the C library's iconv.

// strText (UTF-8) in strEncoding, an iconv name ("CP1252", "CP932", "UTF-8").
// False when the encoding is unknown, not named, or names a conversion suffix
// ("//TRANSLIT", "//IGNORE": a password is never silently changed), or when the text holds a
// character the encoding lacks or bytes that are no UTF-8. strBytes is
// overwritten either way (empty on failure); the scratch space is wiped.
bool EncodePassword(const std::string& strText, const std::string& strEncoding, std::string& strBytes);

// Whether a password may be written in strEncoding: iconv knows it and it
// leaves every ASCII character as it is, as each code page of the old platform
// does. UTF-16 and the like would put zero bytes into the key.
bool IsPasswordEncoding(const std::string& strEncoding);

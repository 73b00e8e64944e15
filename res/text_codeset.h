#pragma once
#include <optional>
#include <string>
#include <string_view>

// The codeset in which the messages reach the user: the translations are
// UTF-8, a terminal's locale may name another (de_DE.ISO-8859-1, ja_JP.eucJP).

// The codeset that a locale's name gives after its '.' ("de_DE.ISO-8859-1":
// "ISO-8859-1"; an "@modifier" left out), empty when it gives none.
std::string CodesetOfLocaleName(std::string_view strLocale);

// Whether strCodeset names UTF-8, however it is spelt ("UTF-8", "utf8").
bool IsUtf8Codeset(std::string_view strCodeset);

// Whether strText is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8Text(std::string_view strText);

// The UTF-8 text strText in strCodeset: exactly when every character exists
// there, else with iconv's transliteration ("„" as '"'), as gettext gives it.
// Nothing when iconv does not know the codeset, or when even the
// transliteration must put a '?' for a character: the caller shows the English
// text rather than a row of question marks.
std::optional<std::string> TextInCodeset(const std::string& strText, const std::string& strCodeset);

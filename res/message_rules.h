#pragma once
#include <string>
#include <string_view>

// Build-time side of the placeholders: never linked into the programs.

// What the placeholders of a catalogue text take, in their numbered order: 's'
// for a string, 'd' for an integer; empty for a text without placeholders.
// Throws std::invalid_argument saying what is wrong with a text that breaks
// the catalogue's rules:
// - a '%' that starts no placeholder and is not "%%" (an unknown conversion,
//   "%0$s", "%10$s", a lone '%' at the end);
// - more than one single placeholder ("%s", "%d"), or single and numbered ones
//   mixed in one text;
// - a number missing below the highest one used, or one number used with two
//   conversions;
// - "%%" in a text without placeholders, which is shown as it stands.
std::string PlaceholderKinds(std::string_view strText);

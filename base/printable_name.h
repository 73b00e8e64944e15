#pragma once
#include <string>

// A file name, or any other argument a message quotes, fit for a terminal or a
// message box: control characters (C0 and C1), the bidirectional embeddings,
// overrides and isolates (U+202A to U+202E, U+2066 to U+2069), bytes that are
// no UTF-8 and backslashes come out as escapes (\n, \x1B, \u202E, \\), so that
// no name can move the cursor, clear a line, show itself reversed or pass for
// another. Letters of every script, right-to-left ones included, stay as they are.
std::string PrintableFileName(const std::string& strPath);

// Whether PrintableFileName shows the name otherwise than as its characters:
// it holds a control character, a bidirectional control or a byte that is no
// UTF-8 (a backslash alone does not count: it shows as itself).
bool HasHiddenCharacters(const std::string& strPath);

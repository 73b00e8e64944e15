#pragma once
#include <string>

// A file name fit for a terminal or a message box: control characters (C1 ones
// too), bytes that are no UTF-8 and backslashes come out as escapes (\n, \x1B,
// \\), so that no name can move the cursor, clear a line or pass for another.
std::string PrintableFileName(const std::string& strPath);

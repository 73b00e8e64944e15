#pragma once
#include <string>

// Copies strFormat with "%%" turned into "%" and its first "%" followed by
// cConversion ('s' or 'd') replaced by strArgument. Any other '%' sequence, a later
// placeholder included, is copied as it stands. strArgument is never read as
// a format.
std::string FillPlaceholder(const std::string& strFormat, char cConversion, const std::string& strArgument);

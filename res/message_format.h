#pragma once
#include <string>
#include <vector>

// Copies strFormat with "%%" turned into "%" and its first "%" followed by
// cConversion ('s' or 'd') replaced by strArgument. Any other '%' sequence, a later
// placeholder included, is copied as it stands. strArgument is never read as
// a format.
std::string FillPlaceholder(const std::string& strFormat, char cConversion, const std::string& strArgument);

// Copies strFormat with "%%" turned into "%" and each placeholder replaced by
// the text of its argument: "%N$s" and "%N$d" (res/message_placeholders.h) by
// arguments[N - 1], a single "%s" or "%d" by arguments[0], as often as the
// format names it. A placeholder with no argument and any other '%' sequence
// are copied as they stand. The arguments are never read as formats: a '%' or
// '$' in them stays as it is.
std::string FillPlaceholders(const std::string& strFormat, const std::vector<std::string>& arguments);

#pragma once
#include <string>

// Prints whether strPath ends with a recognised trailer and, if so, what it
// records apart from the password. Returns the exit status.
int RunInfoCommand(const std::string& strPath);

#pragma once
#include <string>
#include <vector>

// Prints, for each file, whether it ends with a recognised trailer, what that
// records apart from the password, and which settings decrypt would use.
// Returns the exit status: failed when a file could not be read.
int RunInfoCommand(const std::vector<std::string>& files);

#pragma once
#include <string>

// Where the command line gets its password from, in this order: the first line
// of a password file, the environment variable ZELTACRYPT_PASSWORD, a prompt on
// the terminal without echo (asked twice when encrypting). Never an argument.
// Returns false with strProblem set when no password could be had.
bool ObtainPassword(const std::string& strPasswordFile, bool bEncrypting, std::string& strPassword,
                    std::string& strProblem);

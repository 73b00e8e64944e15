#pragma once
#include <string>

// Where the command line gets its password from, in this order: the first line
// of a password file, the environment variable ZELTACRYPT_PASSWORD when it is
// not empty, a prompt on the terminal without echo (asked twice when
// encrypting). Never an argument. The variable is removed from the environment
// whichever source is used. An empty password from the file or the prompt is
// taken, with a warning on stderr; end of input at the prompt (Ctrl-D) cancels.
// strPassword gets a buffer of its own that is locked in memory where the
// system allows. Returns false with strProblem set when no password could be had.
bool ObtainPassword(const std::string& strPasswordFile, bool bEncrypting, std::string& strPassword,
                    std::string& strProblem);

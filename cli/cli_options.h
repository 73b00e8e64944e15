#pragma once
#include <cstdint>
#include <string>

enum class CliCommand { None, Encrypt, Decrypt, Info };

struct CliOptions {
    CliCommand command = CliCommand::None;
    std::string strSource;        // encrypt, decrypt; info: the file
    std::string strDest;
    int32_t nTypeNumber = 1;      // "Type N", 1..15
    int32_t nMethod = 0;
    std::string strPasswordFile;  // empty: environment, then the terminal
    std::string strPasswordEncoding;  // an iconv name; empty: the bytes as given (UTF-8)
    bool bForce = false;
    bool bOpen = false;
    bool bQuiet = false;
    bool bHelp = false;
    bool bVersion = false;
};

// Reads the command line. On wrong usage returns false with strProblem saying
// what is wrong, in a few words.
bool ParseCommandLine(int nArgs, const char* const* apszArgs, CliOptions& options, std::string& strProblem);

const char* UsageText();

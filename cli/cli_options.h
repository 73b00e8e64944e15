#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "jobs/jobs.h"

enum class CliCommand { None, Encrypt, Decrypt, Info, Check };

struct CliOptions {
    CliCommand command = CliCommand::None;
    // encrypt, decrypt: the sources (one without --to-dir); info, check: the files.
    std::vector<std::string> files;
    std::string strDest;   // a single job's DESTINATION; empty: beside SOURCE, under the name --to-dir would give it
    std::string strToDir;  // --to-dir: each source goes into this folder
    TypeNumber typeNumber;
    Method method = Method::BlockKeystream;
    bool bTypeGiven = false;  // -t or -m given: decrypting does not take the trailer's
    bool bMethodGiven = false;
    std::string strPasswordFile;      // empty: environment, then the terminal
    std::string strPasswordEncoding;  // an iconv name; empty: the bytes as given (UTF-8)
    bool bForce = false;
    bool bForceOverwrite = false;
    bool bRecursive = false;  // -r: folders among the sources of --to-dir are made again in DIR
    bool bOpen = false;
    bool bQuiet = false;
    bool bHelp = false;
    bool bVersion = false;

    bool Batch() const { return !strToDir.empty(); }
};

// Reads the command line. On wrong usage returns false with strProblem saying
// what is wrong, in a few words.
bool ParseCommandLine(int nArgs, const char* const* apszArgs, CliOptions& options, std::string& strProblem);

// --help: the usage, what the program does, and every option from the table
// that parsing reads.
std::string UsageText();

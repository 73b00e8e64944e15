#pragma once
#include <cstdint>
#include <string>

// A job's settings, copied when the job starts so that nothing done to the
// window afterwards reaches a running job.
struct JobSettings {
    std::string strSource;
    std::string strDest;
    std::string strPassword;
    // The iconv name of the encoding the password's characters are written in
    // before they key the job; empty: its bytes as given.
    std::string strPasswordEncoding;
    int32_t nType = 0;        // 0..14: "Type 1".."Type 15"
    int32_t nMethod = 0;      // 0, 1 or 2 (2 and above: the Blowfish job)
    int32_t nDirection = 1;   // +1 encrypt, -1 decrypt
    bool bRunAfter = false;
    bool bForce = false;      // decrypt even when the trailer records other settings
    bool bKeepExisting = false;  // refuse (3040) rather than replace a destination that exists
};

#pragma once
// A job over bytes rather than files, for the tests that only care what it makes:
// the bytes are written into a folder of its own, the job runs on them with the
// given settings, and its output is read back. Unless the job ends done with its
// completion message alone, the calling test fails (and gets what the job left,
// or nothing).

#include <string>

#include "jobs/job_settings.h"
#include "testkit/bytes.h"

// The encrypted file, trailer included.
Bytes EncryptedBytes(const Bytes& plain, const std::string& strPassword, TypeIndex type, Method method);

// What decrypting gives back.
Bytes DecryptedBytes(const Bytes& encrypted, const std::string& strPassword, TypeIndex type, Method method);

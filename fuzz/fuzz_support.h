#pragma once
// What the fuzz targets share.

// Stops the run with a report that libFuzzer records as a crash, together with
// the input that caused it.
[[noreturn]] void FuzzFailure(const char* pszWhat);

// FUZZ_CHECK(condition): a property the code under test must keep for every input.
#define FUZZ_CHECK(condition) \
    do { \
        if (!(condition)) \
            FuzzFailure(__FILE__ ": " #condition); \
    } while (false)

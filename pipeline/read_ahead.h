#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

#include "base/secure_wipe.h"
#include "pipeline/source_reader.h"

// Reads a job's source chunk by chunk on a thread of its own, a few chunks ahead of
// the job, so that reading the source and writing the destination overlap on two
// cores (a source of a single chunk is read on the job's own thread). The job
// still sees every chunk in order, exactly as read one at a time: a read that
// fails shows up in the place of its chunk, after the chunks before it.
// Memory: kSlots chunks (fewer for a source of fewer chunks).
class CReadAhead {
public:
    // Reads nSize bytes in chunks of nChunk through read.
    CReadAhead(SourceReader read, int64_t nSize, int64_t nChunk);
    // Stops the reader (when the job ends early) and waits for it.
    ~CReadAhead();
    CReadAhead(const CReadAhead&) = delete;
    CReadAhead& operator=(const CReadAhead&) = delete;

    // The next chunk, waiting for it if need be; the job may change its bytes in
    // place until the next call. Rethrows the failure of the read that was to fill it.
    unsigned char* Next(size_t& nLength);

private:
    static constexpr int kSlots = 8;

    void ReadAll();
    // A source of one chunk, read on the job's thread.
    unsigned char* ReadOnlyChunk(size_t& nLength);
    unsigned char* Slot(int64_t nIndex);

    const SourceReader m_read;
    const int64_t m_nSize;
    const size_t m_nChunk;
    CWipedBytes m_buffer;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int64_t m_nFilled = 0;     // chunks read so far
    int64_t m_nHandedOut = 0;  // chunks given to the job
    int64_t m_nConsumed = 0;   // chunks the job has finished with
    size_t m_anLength[kSlots] = {};
    std::exception_ptr m_failure;  // the read after the last filled chunk failed
    bool m_bStop = false;
    bool m_bReaderWaiting = false;  // for half the slots to come free
    bool m_bJobWaiting = false;     // for the next chunk
    std::thread m_reader;           // last: starts once everything above is set up; none for one chunk
};

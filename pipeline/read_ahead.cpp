#include "pipeline/read_ahead.h"

#include <algorithm>
#include <utility>

namespace {

int64_t ChunkCount(int64_t nSize, int64_t nChunk)
{
    return (nSize + nChunk - 1) / nChunk;
}

}  // namespace

// A source of fewer chunks than the ring has slots never wraps around: it needs
// room for its own chunks only (a small file does not take a quarter MiB). One
// chunk has nothing to overlap with: the job reads it itself, without a thread.
CReadAhead::CReadAhead(SourceReader read, int64_t nSize, int64_t nChunk)
    : m_read(std::move(read)), m_nSize(nSize), m_nChunk(static_cast<size_t>(nChunk)),
      m_buffer(m_nChunk * static_cast<size_t>(std::min<int64_t>(kSlots, ChunkCount(nSize, nChunk))))
{
    if (ChunkCount(nSize, nChunk) > 1)
        m_reader = std::thread(&CReadAhead::ReadAll, this);
}

CReadAhead::~CReadAhead()
{
    if (!m_reader.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_changed.notify_all();
    m_reader.join();
}

unsigned char* CReadAhead::Slot(int64_t nIndex)
{
    return m_buffer.Data() + m_nChunk * static_cast<size_t>(nIndex % kSlots);
}

void CReadAhead::ReadAll()
{
    int64_t nLeft = m_nSize;
    for (int64_t nIndex = 0; nLeft > 0; ++nIndex) {
        {
            // A slot is free once the job has moved past the chunk that last used it. When
            // all are taken the reader waits for half of them, not for each one, so that
            // the two threads wake each other a few times per ring instead of per chunk.
            std::unique_lock lock(m_mutex);
            if (nIndex - m_nConsumed >= kSlots) {
                m_bReaderWaiting = true;
                m_changed.wait(lock, [&] { return m_bStop || nIndex - m_nConsumed <= kSlots / 2; });
                m_bReaderWaiting = false;
            }
            if (m_bStop)
                return;
        }
        const auto nLength = static_cast<size_t>(std::min<int64_t>(nLeft, static_cast<int64_t>(m_nChunk)));
        std::exception_ptr failure;
        try {
            m_read(Slot(nIndex), nLength);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(m_mutex);
            if (failure) {
                m_failure = failure;
            } else {
                m_anLength[nIndex % kSlots] = nLength;
                m_nFilled = nIndex + 1;
            }
            if (m_bJobWaiting)
                m_changed.notify_all();
        }
        if (failure)
            return;
        nLeft -= static_cast<int64_t>(nLength);
    }
}

unsigned char* CReadAhead::Next(size_t& nLength)
{
    if (!m_reader.joinable())
        return ReadOnlyChunk(nLength);
    std::unique_lock lock(m_mutex);
    // Every chunk handed out before is done with: their slots may be read into again.
    m_nConsumed = m_nHandedOut;
    if (m_bReaderWaiting && m_nFilled - m_nConsumed <= kSlots / 2)
        m_changed.notify_all();
    const int64_t nIndex = m_nHandedOut;
    if (m_nFilled <= nIndex && !m_failure) {
        m_bJobWaiting = true;
        m_changed.wait(lock, [&] { return m_nFilled > nIndex || m_failure; });
        m_bJobWaiting = false;
    }
    if (m_nFilled <= nIndex)
        std::rethrow_exception(m_failure);
    nLength = m_anLength[nIndex % kSlots];
    ++m_nHandedOut;
    return Slot(nIndex);
}

unsigned char* CReadAhead::ReadOnlyChunk(size_t& nLength)
{
    nLength = static_cast<size_t>(m_nSize);
    m_read(Slot(0), nLength);
    return Slot(0);
}

#include "pipeline/chunk_pipeline.h"

#include <algorithm>
#include <utility>

namespace {

// Batches in flight beyond one per worker: one being read, one being written, and
// one to spare so that a worker that finishes early finds the next batch read.
constexpr int kSpareSlots = 3;
// Fewer spare batches past this, so that the memory a job takes does not grow with
// the processors it runs on.
constexpr size_t kRingBytes = size_t{12} << 20;
// Room between chunks: lanes exactly 32 KiB apart would all meet in the same few
// sets of the processor's first-level cache.
constexpr size_t kChunkGap = 256;

int64_t CountOf(int64_t nWhole, int64_t nPart)
{
    return nPart > 0 ? (nWhole + nPart - 1) / nPart : 0;
}

size_t ChunkStride(size_t nChunk)
{
    constexpr size_t kCacheLine = 64;
    return (nChunk + kChunkGap + kCacheLine - 1) / kCacheLine * kCacheLine;
}

// Every worker needs a batch of its own and one more is being read or written,
// whatever the memory; spares only while the ring stays within kRingBytes.
size_t SlotCount(int64_t nBatches, int nWorkers, size_t nBatchBytes)
{
    const int64_t nBusy = std::max(nWorkers, 1) + 1;
    const auto nAffordable = static_cast<int64_t>(kRingBytes / std::max<size_t>(nBatchBytes, 1));
    const int64_t nWanted = std::max(nBusy, std::min<int64_t>(nBusy - 1 + kSpareSlots, nAffordable));
    return static_cast<size_t>(std::clamp<int64_t>(nBatches, 1, nWanted));
}

}  // namespace

CChunkPipeline::CChunkPipeline(SourceReader read, int64_t nSize, int64_t nChunk, int nWorkers, Transform transform)
    : m_read(std::move(read)), m_nSize(nSize), m_nChunk(static_cast<size_t>(nChunk)),
      m_nBatchChunks(static_cast<int>(std::clamp<int64_t>(CountOf(nSize, nChunk), 1, ChunkBatch::kMaxChunks))),
      m_nBatches(CountOf(CountOf(nSize, nChunk), m_nBatchChunks)), m_transform(std::move(transform)),
      m_slots(SlotCount(m_nBatches, nWorkers, static_cast<size_t>(m_nBatchChunks) * ChunkStride(m_nChunk))),
      m_buffer(m_slots.size() * static_cast<size_t>(m_nBatchChunks) * ChunkStride(m_nChunk)),
      m_pool(static_cast<int>(std::clamp<int64_t>(m_nBatches, 1, std::max(nWorkers, 1))))
{
    const size_t nStride = ChunkStride(m_nChunk);
    unsigned char* pNext = m_buffer.Data();
    for (Slot& slot : m_slots) {
        for (int k = 0; k < m_nBatchChunks; ++k, pNext += nStride)
            slot.batch.apChunk[k] = pNext;
    }
    m_reader = std::thread(&CChunkPipeline::ReadAll, this);
}

CChunkPipeline::~CChunkPipeline()
{
    {
        const std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_slotFreed.notify_all();
    m_reader.join();
    // The pool, a member, is joined next, before the buffers its tasks work on go.
}

void CChunkPipeline::ReadAll()
{
    int64_t nLeft = m_nSize;
    for (int64_t nBatch = 0; nLeft > 0; ++nBatch) {
        {
            std::unique_lock lock(m_mutex);
            m_slotFreed.wait(lock,
                             [&] { return m_bStop || nBatch - m_nReleased < static_cast<int64_t>(m_slots.size()); });
            if (m_bStop)
                return;
        }
        Slot& slot = SlotFor(nBatch);
        ReadBatch(slot.batch, nLeft);
        const bool bFailed = slot.batch.readFailure != nullptr;
        try {
            m_pool.Submit([this, &slot] { TransformBatch(slot); });
        } catch (...) {
            // Out of memory for the queue: the batch fails where the job will see it.
            slot.batch.transformFailure = std::current_exception();
            MarkReady(slot);
            return;
        }
        if (bFailed)
            return;
    }
}

void CChunkPipeline::ReadBatch(ChunkBatch& batch, int64_t& nLeft)
{
    batch.nCount = 0;
    batch.readFailure = nullptr;
    batch.transformFailure = nullptr;
    while (batch.nCount < m_nBatchChunks && nLeft > 0 && !m_bStop.load(std::memory_order_relaxed)) {
        const auto nLength = static_cast<size_t>(std::min<int64_t>(nLeft, static_cast<int64_t>(m_nChunk)));
        try {
            m_read(batch.apChunk[batch.nCount], nLength);
        } catch (...) {
            batch.readFailure = std::current_exception();
            return;
        }
        batch.anRead[batch.nCount++] = nLength;
        nLeft -= static_cast<int64_t>(nLength);
    }
}

void CChunkPipeline::TransformBatch(Slot& slot)
{
    if (slot.batch.nCount > 0) {
        try {
            m_transform(slot.batch);
        } catch (...) {
            slot.batch.transformFailure = std::current_exception();
        }
    }
    MarkReady(slot);
}

void CChunkPipeline::MarkReady(Slot& slot)
{
    {
        const std::lock_guard lock(m_mutex);
        slot.bReady = true;
    }
    m_batchReady.notify_one();
}

const ChunkBatch* CChunkPipeline::Next()
{
    std::unique_lock lock(m_mutex);
    if (m_nHandedOut > m_nReleased) {
        SlotFor(m_nReleased).bReady = false;
        m_nReleased = m_nHandedOut;
        m_slotFreed.notify_one();
    }
    if (m_bLastFailed || m_nHandedOut >= m_nBatches)
        return nullptr;
    Slot& slot = SlotFor(m_nHandedOut);
    m_batchReady.wait(lock, [&] { return slot.bReady; });
    ++m_nHandedOut;
    m_bLastFailed = slot.batch.readFailure != nullptr;
    return &slot.batch;
}

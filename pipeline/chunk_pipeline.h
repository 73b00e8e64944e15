#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/secure_wipe.h"
#include "pipeline/source_reader.h"
#include "pipeline/worker_pool.h"

// Chunks that travel together: read one after another, transformed together by
// one worker, handed to the job together. As many as the widest Blowfish lane
// path works on side by side.
struct ChunkBatch {
    static constexpr int kMaxChunks = 64;
    int nCount = 0;  // chunks read into the batch
    unsigned char* apChunk[kMaxChunks] = {};
    size_t anRead[kMaxChunks] = {};       // bytes read into each
    std::exception_ptr readFailure;       // the read of the chunk after the last one failed
    std::exception_ptr transformFailure;  // the transformation threw
};

// Reads a job's source on a thread of its own, batch by batch into a ring, has a
// pool of workers transform the batches as they come in, and hands them to the job
// strictly in the order of the source, so that the job writes and reports them as
// it would chunk by chunk: a read that fails shows up after the chunks before it.
// Memory: a few batches per worker, and never much above 12 MiB of chunks.
class CChunkPipeline {
public:
    // Called on a worker for every batch that holds a chunk. Each chunk has room for
    // nChunk bytes (for padding past what was read). It may throw: the failure comes
    // back with the batch.
    using Transform = std::function<void(ChunkBatch& batch)>;

    // Reads nSize bytes through read in chunks of nChunk; nWorkers threads (fewer
    // for a small source) transform them.
    CChunkPipeline(SourceReader read, int64_t nSize, int64_t nChunk, int nWorkers, Transform transform);
    // Stops the reader and the workers and waits for them, however the job ends.
    ~CChunkPipeline();
    CChunkPipeline(const CChunkPipeline&) = delete;
    CChunkPipeline& operator=(const CChunkPipeline&) = delete;

    // The next batch, transformed, waiting for it if need be; null after the last
    // one and after one whose read failed. Its bytes are the job's until the next call.
    const ChunkBatch* Next();

    int WorkerCount() const { return m_pool.ThreadCount(); }

private:
    struct Slot {
        ChunkBatch batch;
        bool bReady = false;  // transformed, or failed
    };

    void ReadAll();
    void ReadBatch(ChunkBatch& batch, int64_t& nLeft);
    void TransformBatch(Slot& slot);
    void MarkReady(Slot& slot);
    Slot& SlotFor(int64_t nBatch)
    {
        return m_slots[static_cast<size_t>(nBatch % static_cast<int64_t>(m_slots.size()))];
    }

    const SourceReader m_read;
    const int64_t m_nSize;
    const size_t m_nChunk;
    const int m_nBatchChunks;  // chunks per batch: fewer for a small source
    const int64_t m_nBatches;  // in the whole source
    const Transform m_transform;
    std::vector<Slot> m_slots;
    CWipedBytes m_buffer;

    std::mutex m_mutex;
    std::condition_variable m_slotFreed;   // the reader waits for a slot
    std::condition_variable m_batchReady;  // the job waits for its next batch
    int64_t m_nHandedOut = 0;              // batches given to the job
    int64_t m_nReleased = 0;               // batches the job is done with
    bool m_bLastFailed = false;            // the batch last handed out ended in a failed read
    std::atomic<bool> m_bStop{false};

    CWorkerPool m_pool;    // after everything its tasks use, so that it is joined first
    std::thread m_reader;  // last: starts once everything above is set up
};

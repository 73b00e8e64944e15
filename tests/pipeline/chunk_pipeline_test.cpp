// The pipeline on its own: batches come back in the order of the source whatever
// order the workers finish them in, a failure stays with its batch, and however the
// pipeline is left its threads are gone.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "files/file_layer.h"
#include "jobs/job_frame.h"
#include "pipeline/chunk_pipeline.h"
#include "testkit/faulty_file_layer.h"
#include "tests/support/job_test_support.h"

namespace {

constexpr int64_t kChunk = 1000;

// A source file, open for reading, and a job context to read it through.
class PipelineTest : public testing::Test {
protected:
    void Open(size_t nSize)
    {
        m_source = PatternBytes(nSize, 7);
        WriteFile(m_folder / "source", m_source);
        m_nFile = open((m_folder / "source").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(m_nFile, 0);
    }
    void TearDown() override
    {
        if (m_nFile >= 0)
            close(m_nFile);
    }

    CTempFolder m_folder;
    Bytes m_source;
    int m_nFile = -1;
    CRecordingHost m_host;
    CJobContext m_context{MakeSettings("source", "dest", "pw", TypeIndex(0), Method::Blowfish, Direction::Encrypt),
                          m_host, PosixFileLayer()};
    std::atomic<int> m_nCalls{0};
};

// Flips the bits of every byte read. The calls that come first sleep longest, so
// that several workers finish later batches before earlier ones.
CChunkPipeline::Transform Marking(std::atomic<int>& nCalls)
{
    return [&nCalls](ChunkBatch& batch) {
        const int nCall = nCalls++;
        std::this_thread::sleep_for(std::chrono::microseconds(4000 / (1 + nCall % 4)));
        for (int k = 0; k < batch.nCount; ++k) {
            for (size_t i = 0; i < batch.anRead[k]; ++i)
                batch.apChunk[k][i] = static_cast<unsigned char>(~batch.apChunk[k][i]);
        }
    };
}

TEST_F(PipelineTest, HandsBatchesBackInTheOrderOfTheSource)
{
    const std::set<std::string> threadsBefore = ThreadsOfProcess();
    const size_t nSize = 6 * ChunkBatch::kMaxChunks * kChunk + 123;  // seven batches, the last chunk short
    Open(nSize);
    Bytes joined;
    {
        CChunkPipeline pipeline(SourceReaderOf(m_context, m_nFile), static_cast<int64_t>(nSize), kChunk, 3,
                                Marking(m_nCalls));
        EXPECT_EQ(pipeline.WorkerCount(), 3);
        while (const ChunkBatch* pBatch = pipeline.Next()) {
            ASSERT_FALSE(pBatch->readFailure);
            ASSERT_FALSE(pBatch->transformFailure);
            for (int k = 0; k < pBatch->nCount; ++k)
                joined.insert(joined.end(), pBatch->apChunk[k], pBatch->apChunk[k] + pBatch->anRead[k]);
        }
    }
    Bytes expected = m_source;
    for (auto& b : expected)
        b = static_cast<unsigned char>(~b);
    EXPECT_TRUE(joined == expected);
    EXPECT_EQ(ThreadsStartedSince(threadsBefore), 0);
}

TEST_F(PipelineTest, ASmallSourceTakesOneWorkerAndOneBatch)
{
    Open(3 * kChunk);
    CChunkPipeline pipeline(SourceReaderOf(m_context, m_nFile), 3 * kChunk, kChunk, 4, Marking(m_nCalls));
    EXPECT_EQ(pipeline.WorkerCount(), 1);
    const ChunkBatch* pBatch = pipeline.Next();
    ASSERT_NE(pBatch, nullptr);
    EXPECT_EQ(pBatch->nCount, 3);
    EXPECT_EQ(pipeline.Next(), nullptr);
}

TEST_F(PipelineTest, AFailedTransformStaysWithItsBatch)
{
    Open(100 * kChunk);
    int nCalls = 0;
    CChunkPipeline pipeline(SourceReaderOf(m_context, m_nFile), 100 * kChunk, kChunk, 1, [&](ChunkBatch& batch) {
        if (++nCalls == 2)
            throw std::runtime_error("second batch");
        Marking(m_nCalls)(batch);
    });
    const ChunkBatch* pFirst = pipeline.Next();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_FALSE(pFirst->transformFailure);
    const ChunkBatch* pSecond = pipeline.Next();
    ASSERT_NE(pSecond, nullptr);
    EXPECT_TRUE(pSecond->transformFailure);
}

TEST_F(PipelineTest, AFailedReadComesAfterTheChunksBeforeIt)
{
    Open(3 * ChunkBatch::kMaxChunks * kChunk);
    CFaultyFileLayer layer;
    layer.nFailChunkReadAt = ChunkBatch::kMaxChunks + 8;  // the eighth chunk of the second batch
    CJobContext context(MakeSettings("source", "dest", "pw", TypeIndex(0), Method::Blowfish, Direction::Encrypt),
                        m_host, layer);
    CChunkPipeline pipeline(SourceReaderOf(context, m_nFile), 3 * ChunkBatch::kMaxChunks * kChunk, kChunk, 2,
                            Marking(m_nCalls));
    const ChunkBatch* pBatch = pipeline.Next();
    ASSERT_NE(pBatch, nullptr);
    EXPECT_EQ(pBatch->nCount, ChunkBatch::kMaxChunks);
    EXPECT_FALSE(pBatch->readFailure);
    pBatch = pipeline.Next();
    ASSERT_NE(pBatch, nullptr);
    EXPECT_EQ(pBatch->nCount, 7);
    EXPECT_TRUE(pBatch->readFailure);
    EXPECT_EQ(pipeline.Next(), nullptr);
}

// A job that ends early leaves the pipeline with batches read and in the workers'
// hands; going away must stop them all.
TEST_F(PipelineTest, LeftEarlyStopsItsThreads)
{
    const std::set<std::string> threadsBefore = ThreadsOfProcess();
    Open(1000 * kChunk);
    {
        CChunkPipeline pipeline(SourceReaderOf(m_context, m_nFile), 1000 * kChunk, kChunk, 3, Marking(m_nCalls));
        ASSERT_NE(pipeline.Next(), nullptr);
    }
    EXPECT_EQ(ThreadsStartedSince(threadsBefore), 0);
}

}  // namespace

// Throughput of each engine on one file-job chunk. The "Chunk" benchmarks pay the
// set-up per chunk, as a fresh engine object for every chunk would; the "Blocks"
// ones time the bulk transformation alone. The "Job" ones are the paths the file
// jobs take: the set-up made once per job (the chunk keystream of methods 0 and 1,
// the Blowfish key schedule), and Blowfish chunks as lanes, 64 at a time, on each
// of the lane paths.
// OpenSSL's Blowfish and MD5 run the same work as anchors.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTA_BUILD_UI=OFF
//   cmake --build build-bench --target bench_engines -j2 && build-bench/bench_engines
#define OPENSSL_SUPPRESS_DEPRECATED  // the low-level BF_* and MD5 calls match our engines' shape
#include <benchmark/benchmark.h>
#include <openssl/blowfish.h>
#include <openssl/md5.h>

#include <cstring>
#include <vector>

#include "cipher/block_keystream_cipher.h"
#include "cipher/blowfish/blowfish.h"
#include "cipher/blowfish/blowfish_lanes.h"
#include "cipher/blowfish/blowfish_paths.h"
#include "cipher/chunk_keystream.h"
#include "cipher/crc32.h"
#include "cipher/lfsr_byte_stepper.h"
#include "cipher/lfsr_cipher.h"
#include "cipher/md5.h"

namespace {

// The file jobs' chunk sizes: 32,767 bytes for methods 0 and 1, 32,768 for method 2.
constexpr int32_t kStreamChunk = 32767;
constexpr uint32_t kBlowfishChunk = 32768;

const char kPassword[] = "correct horse battery";
const auto* const kKey = reinterpret_cast<const unsigned char*>(kPassword);
constexpr uint32_t kKeyLength = sizeof kPassword - 1;

std::vector<unsigned char> Chunk(size_t nLength)
{
    std::vector<unsigned char> data(nLength);
    for (size_t i = 0; i < nLength; ++i)
        data[i] = static_cast<unsigned char>(i * 131 + 7);
    return data;
}

class NullReceiver : public IProgressReceiver {
public:
    void OnProgressPercent(int32_t nPercent) override { benchmark::DoNotOptimize(nPercent); }
};

// A job's progress fields for a large file, so that the engines run their reporting path.
ProgressState JobProgress(IProgressReceiver* pReceiver)
{
    ProgressState state;
    state.pReceiver = pReceiver;
    state.nTotal = INT64_C(1) << 30;
    state.nDone = INT64_C(1) << 29;
    state.nStep = state.nTotal / 500;
    return state;
}

void BM_LfsrChunk(benchmark::State& state)
{
    auto data = Chunk(kStreamChunk);
    NullReceiver receiver;
    const bool bProgress = state.range(0) != 0;
    for (auto _ : state) {
        CLfsrCipher cipher;
        if (bProgress)
            cipher.m_progress = JobProgress(&receiver);
        cipher.Process(kPassword, data.data(), kStreamChunk, 6);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * kStreamChunk);
}
BENCHMARK(BM_LfsrChunk)->ArgName("progress")->Arg(0)->Arg(1);

// The same chunk with the generator stepped a byte at a time from tables.
void BM_LfsrBytewiseChunk(benchmark::State& state)
{
    auto data = Chunk(kStreamChunk);
    for (auto _ : state) {
        CLfsrCipher cipher;
        cipher.SetKey(kPassword, 6);
        LfsrXorKeystream(cipher, data.data(), kStreamChunk);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * kStreamChunk);
}
BENCHMARK(BM_LfsrBytewiseChunk);

void BM_BlockKeystreamChunk(benchmark::State& state)
{
    auto data = Chunk(kStreamChunk);
    NullReceiver receiver;
    const auto nType = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        CBlockKeystreamCipher cipher(kKey, kKeyLength, nType);
        cipher.m_progress = JobProgress(&receiver);
        cipher.Process(data.data(), kStreamChunk);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * kStreamChunk);
}
// Types 16, 0 and 8 give the 64-, 128- and 256-byte blocks.
BENCHMARK(BM_BlockKeystreamChunk)->ArgName("type")->Arg(16)->Arg(0)->Arg(8);

// The jobs' path for methods 0 and 1: the keystream made once, XORed into each chunk,
// with the progress that the engine's byte loop would have reported.
void BM_KeystreamJobChunk(benchmark::State& state)
{
    auto data = Chunk(kStreamChunk);
    NullReceiver receiver;
    const auto nMethod = static_cast<int32_t>(state.range(0));
    CChunkKeystream keystream(nMethod, kPassword, 6, kStreamChunk);
    for (auto _ : state) {
        ProgressState progress = JobProgress(&receiver);
        keystream.Apply(data.data(), kStreamChunk);
        ReportChunkProgress(progress, kStreamChunk);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * kStreamChunk);
}
BENCHMARK(BM_KeystreamJobChunk)->ArgName("method")->Arg(0)->Arg(1);

void EachMode(benchmark::internal::Benchmark* pBenchmark)
{
    for (BlowfishMode mode : {BlowfishMode::Ecb, BlowfishMode::Cbc, BlowfishMode::Cfb})
        pBenchmark->Arg(static_cast<int64_t>(mode));
}

void BM_BlowfishChunk(benchmark::State& state)
{
    auto data = Chunk(kBlowfishChunk);
    const auto nType = static_cast<int32_t>(state.range(0));
    const auto mode = static_cast<BlowfishMode>(state.range(0));
    const uint32_t anIV[2] = {0, 0};
    for (auto _ : state) {
        const CBlowfish bf(kKey, kKeyLength, nType, anIV);
        bf.Encrypt(data.data(), data.data(), kBlowfishChunk, mode);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * kBlowfishChunk);
}
BENCHMARK(BM_BlowfishChunk)->ArgName("mode")->Apply(EachMode);

void OpenSslBlowfishEncrypt(const BF_KEY& key, unsigned char* pData, uint32_t nLength, BlowfishMode mode)
{
    unsigned char abIV[8] = {};
    if (mode == BlowfishMode::Cbc) {
        BF_cbc_encrypt(pData, pData, nLength, &key, abIV, BF_ENCRYPT);
    } else if (mode == BlowfishMode::Cfb) {
        int nUsed = 0;
        BF_cfb64_encrypt(pData, pData, nLength, &key, abIV, &nUsed, BF_ENCRYPT);
    } else {
        for (uint32_t i = 0; i < nLength; i += 8)
            BF_ecb_encrypt(pData + i, pData + i, &key, BF_ENCRYPT);
    }
}

void BM_OpenSslBlowfishChunk(benchmark::State& state)
{
    auto data = Chunk(kBlowfishChunk);
    const auto mode = static_cast<BlowfishMode>(state.range(0));
    for (auto _ : state) {
        BF_KEY key;
        BF_set_key(&key, kKeyLength, kKey);
        OpenSslBlowfishEncrypt(key, data.data(), kBlowfishChunk, mode);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * kBlowfishChunk);
}
BENCHMARK(BM_OpenSslBlowfishChunk)->ArgName("mode")->Apply(EachMode);

void BM_BlowfishBlocks(benchmark::State& state)
{
    auto data = Chunk(kBlowfishChunk);
    const auto mode = static_cast<BlowfishMode>(state.range(0));
    const CBlowfish bf(kKey, kKeyLength, 0, nullptr);
    for (auto _ : state) {
        bf.Encrypt(data.data(), data.data(), kBlowfishChunk, mode);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * kBlowfishChunk);
}
BENCHMARK(BM_BlowfishBlocks)->ArgName("mode")->Apply(EachMode);

// The Blowfish job's path: one key schedule for the job, a batch of 64 chunks as
// lanes side by side, laid out as the job lays them out (a small gap between chunks),
// on each path: 0 scalar, 1 AVX2, 2 AVX-512 gathers, 3 AVX-512 VBMI byte permutes.
// One thread, so comparable with OpenSSL's.
void BM_BlowfishJobLanes(benchmark::State& state)
{
    constexpr int kLanes = 64;
    constexpr size_t kStride = kBlowfishChunk + 256;
    const auto path = static_cast<BlowfishPath>(state.range(0));
    if (!ProcessorRuns(path)) {
        state.SkipWithError("this processor lacks the path");
        return;
    }
    std::vector<unsigned char> batch(kLanes * kStride);
    const auto chunk = Chunk(kBlowfishChunk);
    BlowfishLane lanes[kLanes];
    for (size_t n = 0; n < kLanes; ++n) {
        unsigned char* pChunk = batch.data() + n * kStride;
        std::memcpy(pChunk, chunk.data(), kBlowfishChunk);
        lanes[n] = {pChunk, pChunk};
    }
    const auto mode = static_cast<BlowfishMode>(state.range(1));
    const bool bEncrypt = state.range(2) != 0;
    const CBlowfish bf(kKey, kKeyLength, 0, nullptr);
    for (auto _ : state) {
        if (bEncrypt)
            EncryptLanes(path, bf, lanes, kLanes, kBlowfishChunk, mode);
        else
            DecryptLanes(path, bf, lanes, kLanes, kBlowfishChunk, mode);
        benchmark::DoNotOptimize(batch.data());
    }
    state.SetLabel(BlowfishPathName(path));
    state.SetBytesProcessed(state.iterations() * kLanes * kBlowfishChunk);
}
BENCHMARK(BM_BlowfishJobLanes)->ArgNames({"path", "mode", "encrypt"})->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}, {1, 0}});

void BM_BlowfishDecryptBlocks(benchmark::State& state)
{
    auto data = Chunk(kBlowfishChunk);
    const auto mode = static_cast<BlowfishMode>(state.range(0));
    const CBlowfish bf(kKey, kKeyLength, 0, nullptr);
    for (auto _ : state) {
        bf.Decrypt(data.data(), data.data(), kBlowfishChunk, mode);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * kBlowfishChunk);
}
BENCHMARK(BM_BlowfishDecryptBlocks)->ArgName("mode")->Apply(EachMode);

void BM_OpenSslBlowfishBlocks(benchmark::State& state)
{
    auto data = Chunk(kBlowfishChunk);
    const auto mode = static_cast<BlowfishMode>(state.range(0));
    BF_KEY key;
    BF_set_key(&key, kKeyLength, kKey);
    for (auto _ : state) {
        OpenSslBlowfishEncrypt(key, data.data(), kBlowfishChunk, mode);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * kBlowfishChunk);
}
BENCHMARK(BM_OpenSslBlowfishBlocks)->ArgName("mode")->Apply(EachMode);

void BM_Md5Chunk(benchmark::State& state)
{
    const auto data = Chunk(kBlowfishChunk);
    unsigned char abDigest[16];
    for (auto _ : state) {
        CMd5 md5;
        md5.Digest(data.data(), kBlowfishChunk, abDigest);
        benchmark::DoNotOptimize(abDigest);
    }
    state.SetBytesProcessed(state.iterations() * kBlowfishChunk);
}
BENCHMARK(BM_Md5Chunk);

void BM_OpenSslMd5Chunk(benchmark::State& state)
{
    const auto data = Chunk(kBlowfishChunk);
    unsigned char abDigest[16];
    for (auto _ : state) {
        MD5(data.data(), kBlowfishChunk, abDigest);
        benchmark::DoNotOptimize(abDigest);
    }
    state.SetBytesProcessed(state.iterations() * kBlowfishChunk);
}
BENCHMARK(BM_OpenSslMd5Chunk);

void BM_Crc32Digest(benchmark::State& state)
{
    // The block keystream set-up's use: one 16-byte digest at a time.
    const auto data = Chunk(16);
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc32(data.data(), 16));
    state.SetBytesProcessed(state.iterations() * 16);
}
BENCHMARK(BM_Crc32Digest);

}  // namespace

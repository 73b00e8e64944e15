#include "cipher/blowfish/blowfish_lanes.h"
#include "cipher/blowfish/block_bytes.h"

#include <stdexcept>

namespace {

constexpr uint32_t kBlockSize = 8;
// Four lanes keep enough look-ups in flight; more only add register pressure.
constexpr int kMaxLanes = 4;

inline uint32_t F(const uint32_t (&S)[4][256], uint32_t x)
{
    return ((S[0][x >> 24] + S[1][(x >> 16) & 0xFF]) ^ S[2][(x >> 8) & 0xFF]) + S[3][x & 0xFF];
}

// N blocks at once, the rounds of the lanes interleaved. bReverse takes the subkeys
// backwards (decipherment); everything else is the same 16-round structure. The
// halves are worked on in locals: through the caller's arrays every round would
// make a store and a reload on the dependent chain.
template <int N, bool bReverse>
inline void CipherBlocks(const CBlowfish& bf, uint32_t (&nLefts)[N], uint32_t (&nRights)[N])
{
    const uint32_t* P = bf.m_P;
    const auto& S = bf.m_S;
    const auto Subkey = [P](int i) { return bReverse ? P[17 - i] : P[i]; };
    uint32_t L[N], R[N];
    for (int n = 0; n < N; ++n) {
        L[n] = nLefts[n] ^ Subkey(0);
        R[n] = nRights[n];
    }
    for (int i = 1; i < 17; i += 2) {
        const uint32_t nFirst = Subkey(i), nSecond = Subkey(i + 1);
        for (int n = 0; n < N; ++n)
            R[n] = (R[n] ^ nFirst) ^ F(S, L[n]);
        for (int n = 0; n < N; ++n)
            L[n] = (L[n] ^ nSecond) ^ F(S, R[n]);
    }
    const uint32_t nLast = Subkey(17);
    for (int n = 0; n < N; ++n) {
        nLefts[n] = R[n] ^ nLast;
        nRights[n] = L[n];
    }
}

enum class Operation { EncryptEcb, EncryptCbc, EncryptCfb, DecryptEcb, DecryptCbc, DecryptCfb };

Operation OperationFor(bool bEncrypt, int32_t nMode)
{
    switch (nMode) {
    case CBlowfish::MODE_CBC:
        return bEncrypt ? Operation::EncryptCbc : Operation::DecryptCbc;
    case CBlowfish::MODE_CFB:
        return bEncrypt ? Operation::EncryptCfb : Operation::DecryptCfb;
    default:
        return bEncrypt ? Operation::EncryptEcb : Operation::DecryptEcb;
    }
}

// The block tables of CBlowfish's buffer operations, one block position of N lanes
// per step: each lane reads its whole input block before writing its output block.
template <int N, Operation op>
void RunLanes(const CBlowfish& bf, const BlowfishLane* pLanes, uint32_t nLength)
{
    uint32_t chainL[N], chainR[N];
    for (int n = 0; n < N; ++n) {
        chainL[n] = bf.m_nChain[0];
        chainR[n] = bf.m_nChain[1];
    }
    for (uint32_t nPos = 0; nPos < nLength; nPos += kBlockSize) {
        uint32_t inL[N], inR[N], L[N], R[N];
        for (int n = 0; n < N; ++n) {
            inL[n] = LoadBigEndian(pLanes[n].pIn + nPos);
            inR[n] = LoadBigEndian(pLanes[n].pIn + nPos + 4);
        }
        for (int n = 0; n < N; ++n) {
            if constexpr (op == Operation::EncryptCbc) {
                L[n] = chainL[n] ^ inL[n];
                R[n] = chainR[n] ^ inR[n];
            } else if constexpr (op == Operation::EncryptCfb || op == Operation::DecryptCfb) {
                L[n] = chainL[n];
                R[n] = chainR[n];
            } else {
                L[n] = inL[n];
                R[n] = inR[n];
            }
        }
        if constexpr (op == Operation::DecryptEcb || op == Operation::DecryptCbc)
            CipherBlocks<N, true>(bf, L, R);
        else
            CipherBlocks<N, false>(bf, L, R);
        for (int n = 0; n < N; ++n) {
            if constexpr (op == Operation::EncryptCfb || op == Operation::DecryptCfb) {
                L[n] ^= inL[n];  // the enciphered chain is the keystream
                R[n] ^= inR[n];
            } else if constexpr (op == Operation::DecryptCbc) {
                L[n] ^= chainL[n];
                R[n] ^= chainR[n];
            }
            if constexpr (op == Operation::EncryptCbc || op == Operation::EncryptCfb) {
                chainL[n] = L[n];  // the chain is the ciphertext just made
                chainR[n] = R[n];
            } else if constexpr (op == Operation::DecryptCbc || op == Operation::DecryptCfb) {
                chainL[n] = inL[n];  // the chain is the ciphertext just read
                chainR[n] = inR[n];
            }
            StoreBigEndian(L[n], pLanes[n].pOut + nPos);
            StoreBigEndian(R[n], pLanes[n].pOut + nPos + 4);
        }
    }
}

template <Operation op>
void RunLaneGroup(const CBlowfish& bf, const BlowfishLane* pLanes, int nLanes, uint32_t nLength)
{
    switch (nLanes) {
    case 1: RunLanes<1, op>(bf, pLanes, nLength); break;
    case 2: RunLanes<2, op>(bf, pLanes, nLength); break;
    case 3: RunLanes<3, op>(bf, pLanes, nLength); break;
    default: RunLanes<kMaxLanes, op>(bf, pLanes, nLength); break;
    }
}

void RunOperation(const CBlowfish& bf, const BlowfishLane* pLanes, int nLanes, uint32_t nLength, Operation op)
{
    switch (op) {
    case Operation::EncryptEcb: RunLaneGroup<Operation::EncryptEcb>(bf, pLanes, nLanes, nLength); break;
    case Operation::EncryptCbc: RunLaneGroup<Operation::EncryptCbc>(bf, pLanes, nLanes, nLength); break;
    case Operation::EncryptCfb: RunLaneGroup<Operation::EncryptCfb>(bf, pLanes, nLanes, nLength); break;
    case Operation::DecryptEcb: RunLaneGroup<Operation::DecryptEcb>(bf, pLanes, nLanes, nLength); break;
    case Operation::DecryptCbc: RunLaneGroup<Operation::DecryptCbc>(bf, pLanes, nLanes, nLength); break;
    case Operation::DecryptCfb: RunLaneGroup<Operation::DecryptCfb>(bf, pLanes, nLanes, nLength); break;
    }
}

void RunAllLanes(const CBlowfish& bf, const BlowfishLane* pLanes, int nLanes, uint32_t nLength, Operation op)
{
    if (nLength == 0 || nLength % kBlockSize != 0)
        throw std::length_error("Incorrect buffer length");
    for (int nFirst = 0; nFirst < nLanes; nFirst += kMaxLanes) {
        const int nGroup = nLanes - nFirst < kMaxLanes ? nLanes - nFirst : kMaxLanes;
        RunOperation(bf, pLanes + nFirst, nGroup, nLength, op);
    }
}

} // namespace

void EncryptLanes(const CBlowfish& bf, const BlowfishLane* pLanes, int nLanes, uint32_t nLength, int32_t nMode)
{
    RunAllLanes(bf, pLanes, nLanes, nLength, OperationFor(true, nMode));
}

void DecryptLanes(const CBlowfish& bf, const BlowfishLane* pLanes, int nLanes, uint32_t nLength, int32_t nMode)
{
    RunAllLanes(bf, pLanes, nLanes, nLength, OperationFor(false, nMode));
}

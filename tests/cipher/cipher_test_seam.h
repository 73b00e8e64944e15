#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "cipher/block_keystream_cipher.h"
#include "cipher/lfsr_cipher.h"

// What the tests read and set inside the engines, which keep it to themselves: the
// key set-up vectors check it, the generator tests start from chosen registers,
// and the wipe tests find where it lay.
struct CipherTestSeam {
    static const std::string& KeyString(const CLfsrCipher& cipher) { return cipher.m_strKey; }
    static std::array<uint32_t, 3> Registers(const CLfsrCipher& cipher)
    {
        return {cipher.m_nReg1, cipher.m_nReg2, cipher.m_nReg3};
    }
    static void SetRegisters(CLfsrCipher& cipher, const std::array<uint32_t, 3>& anRegisters)
    {
        cipher.m_nReg1 = anRegisters[0];
        cipher.m_nReg2 = anRegisters[1];
        cipher.m_nReg3 = anRegisters[2];
    }
    static std::array<const uint32_t*, 3> RegisterPlaces(const CLfsrCipher& cipher)
    {
        return {&cipher.m_nReg1, &cipher.m_nReg2, &cipher.m_nReg3};
    }

    static const unsigned char* Block(const CBlockKeystreamCipher& cipher) { return cipher.m_abBlock; }
    static constexpr size_t BlockCapacity() { return sizeof(CBlockKeystreamCipher::m_abBlock); }
    static int32_t BlockSize(const CBlockKeystreamCipher& cipher) { return cipher.m_nBlockSize; }
    static int32_t KeyLength(const CBlockKeystreamCipher& cipher) { return cipher.m_nKeyLen; }
};

#pragma once
#include <cstdint>
#include <type_traits>

#include "cipher/blowfish/blowfish.h"

// What a lane does per block: the direction and the buffer mode in one value, so
// that every lane kernel can be instantiated once per case.
enum class LaneOperation { EncryptEcb, EncryptCbc, EncryptCfb, DecryptEcb, DecryptCbc, DecryptCfb };

// Any mode other than CBC and CFB is ECB, as in CBlowfish's buffer operations.
inline LaneOperation LaneOperationFor(bool bEncrypt, BlowfishMode mode)
{
    switch (mode) {
    case BlowfishMode::Cbc: return bEncrypt ? LaneOperation::EncryptCbc : LaneOperation::DecryptCbc;
    case BlowfishMode::Cfb: return bEncrypt ? LaneOperation::EncryptCfb : LaneOperation::DecryptCfb;
    default: return bEncrypt ? LaneOperation::EncryptEcb : LaneOperation::DecryptEcb;
    }
}

// Calls visit with op as a compile-time constant (std::integral_constant), so
// that a kernel templated on the operation is picked once per call, not per block.
template <typename Visit>
void VisitLaneOperation(LaneOperation op, Visit&& visit)
{
    using Op = LaneOperation;
    switch (op) {
    case Op::EncryptEcb: visit(std::integral_constant<Op, Op::EncryptEcb>{}); break;
    case Op::EncryptCbc: visit(std::integral_constant<Op, Op::EncryptCbc>{}); break;
    case Op::EncryptCfb: visit(std::integral_constant<Op, Op::EncryptCfb>{}); break;
    case Op::DecryptEcb: visit(std::integral_constant<Op, Op::DecryptEcb>{}); break;
    case Op::DecryptCbc: visit(std::integral_constant<Op, Op::DecryptCbc>{}); break;
    case Op::DecryptCfb: visit(std::integral_constant<Op, Op::DecryptCfb>{}); break;
    }
}

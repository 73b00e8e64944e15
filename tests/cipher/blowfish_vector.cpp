/*
 * Turns one record of the vector file into a BlowfishVector and builds the type-0 engine for it.
 * The record's section picks the mode, and its fields give the key, the chaining block and the
 * data.
 */
#include "blowfish_vector.h"

#include <stdexcept>
#include <string>

#include "cipher/byte_order.h"

CBlowfish BlowfishVector::Engine() const
{
    return CBlowfish(key.data(), static_cast<uint32_t>(key.size()), 0, anIV);
}

BlowfishVector ReadBlowfishVector(const VectorRecord& record)
{
    BlowfishVector vector;
    vector.mode = record.strSection == "CBC"   ? BlowfishMode::Cbc
                  : record.strSection == "CFB" ? BlowfishMode::Cfb
                                               : BlowfishMode::Ecb;
    vector.key = record.Field("Key");
    // A record without an IV gets eight zero bytes. Any other size throws before the halves are
    // loaded.
    vector.iv = record.fields.count("IV") ? record.Field("IV") : Bytes(8, 0);
    if (vector.iv.size() != 8)
        throw std::runtime_error("line " + std::to_string(record.nLine) + ": the chaining block is not 8 bytes");
    vector.anIV[0] = LoadBigEndian(vector.iv.data());
    vector.anIV[1] = LoadBigEndian(vector.iv.data() + 4);
    vector.in = record.Field("In");
    vector.out = record.Field("Out");
    return vector;
}

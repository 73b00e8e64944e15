#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "base/secure_wipe.h"

// The processing method, numbered as users choose it and as the trailer
// records it: 0 the block keystream cipher, 1 the LFSR cipher, 2 Blowfish.
enum class Method : int32_t { BlockKeystream = 0, Lfsr = 1, Blowfish = 2 };

constexpr int32_t MethodNumber(Method method)
{
    return static_cast<int32_t>(method);
}
// nNumber is 0, 1 or 2: a number from outside is checked before it gets here.
constexpr Method MethodWithNumber(int32_t nNumber)
{
    return static_cast<Method>(nNumber);
}
// Methods 0 and 1 transform in place with a keystream; Blowfish pads and chains.
constexpr bool IsKeystreamMethod(Method method)
{
    return method == Method::BlockKeystream || method == Method::Lfsr;
}

// The index of a cipher type, as the type list, the trailer and the engines
// count: 0 is "Type 1". A forged trailer may record a 16th, index 15.
struct TypeIndex {
    int32_t nValue = 0;
    constexpr TypeIndex() = default;
    explicit constexpr TypeIndex(int32_t nIndex) : nValue(nIndex) {}
    bool operator==(const TypeIndex&) const = default;
};

// The number of "Type N" as users see and give it: 1 to 15.
struct TypeNumber {
    int32_t nValue = 1;
    constexpr TypeNumber() = default;
    explicit constexpr TypeNumber(int32_t nNumber) : nValue(nNumber) {}
    bool operator==(const TypeNumber&) const = default;
};

constexpr TypeNumber NumberOf(TypeIndex type)
{
    return TypeNumber(type.nValue + 1);
}
constexpr TypeIndex IndexOf(TypeNumber number)
{
    return TypeIndex(number.nValue - 1);
}

// What a trailer records besides the data's length: the bytes that key the job,
// the type and the method.
struct KeySettings {
    std::string strPassword;  // wiped with the object
    TypeIndex type;
    Method method = Method::BlockKeystream;

    KeySettings(std::string strKey, TypeIndex typeIndex, Method methodNumber)
        : strPassword(std::move(strKey)), type(typeIndex), method(methodNumber)
    {
    }
    KeySettings(const KeySettings&) = delete;
    KeySettings& operator=(const KeySettings&) = delete;
    ~KeySettings() { SecureWipe(strPassword); }
};

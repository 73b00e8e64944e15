#pragma once
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "res/message_format.h"
#include "res/message_ids.h"

// Message nId in the language chosen (res/program_locale.h), else decoded from
// the encoded string table; empty text for an unknown id.
std::string LoadMessage(int32_t nId);

// Decodes one encoded text with the program's symbol tables. The text ends at
// its first zero byte; a marker with nothing after it ends the text.
std::string DecodeMessageText(const std::string& strEncoded);

// Message nId with its one "%s" placeholder filled with strArg, or its one
// "%d" filled with nValue; "%%" becomes "%". Only the message text is a
// format: the argument is copied as it stands, so a path or a system's reason
// that holds '%' cannot change the result. A message without the placeholder
// comes back unchanged (apart from "%%").
std::string FormatMessage(int32_t nId, const std::string& strArg);
std::string FormatMessageInt(int32_t nId, int nValue);

namespace message_arguments {

// The conversion a value of type T fills: 'd' an integer, 's' text, '?' neither.
template <typename T>
constexpr char ConversionFor()
{
    using Value = std::remove_cvref_t<T>;
    if constexpr (std::integral<Value> && !std::same_as<Value, bool> && !std::same_as<Value, char>)
        return 'd';
    else if constexpr (std::convertible_to<const Value&, std::string_view>)
        return 's';
    else
        return '?';
}

inline std::string TextOf(std::string_view strText)
{
    return std::string(strText);
}

template <std::integral T>
std::string TextOf(T nValue)
{
    return std::to_string(nValue);
}

// Whether values of the types Args fill placeholders that take strKinds.
template <typename... Args>
constexpr bool ArgumentsFit(std::string_view strKinds)
{
    const char acGiven[] = {ConversionFor<Args>()..., '\0'};
    return std::string_view(acGiven, sizeof...(Args)) == strKinds;
}

}  // namespace message_arguments

// Whether values of the types Args fit the placeholders of message nId.
template <MessageId nId, typename... Args>
concept MessageArgumentsFit = message_arguments::ArgumentsFit<Args...>(MessageArgumentKinds(nId));

// Message nId with its placeholders filled by args, in their numbered order: a
// string for each "%N$s", an integer for each "%N$d" (or the one "%s" or "%d"),
// as often as the text names it; "%%" becomes "%". Whether the arguments fit the
// text is checked where the call is compiled, against what the catalogue's text
// takes (MessageArgumentKinds, res/message_ids.h), so that no placeholder is left
// unfilled or filled with the wrong kind. The arguments are copied as they stand.
template <MessageId nId, typename... Args>
std::string FormatMessageArgs(const Args&... args) requires MessageArgumentsFit<nId, Args...>
{
    return FillPlaceholders(LoadMessage(nId), {message_arguments::TextOf(args)...});
}

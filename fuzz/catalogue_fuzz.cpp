// The reader of compiled catalogues (.mo) on arbitrary bytes: it either refuses
// them or finds every entry it lists, and never reads outside them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "res/message_format.h"
#include "res/mo_file.h"

namespace {

// A valid catalogue's originals are sorted and unique: each one leads to its own translation.
void CheckEveryEntryIsFound(const CMoFile& catalogue)
{
    for (size_t i = 0; i < catalogue.Count(); ++i) {
        const std::optional<std::string_view> translation = catalogue.Find(catalogue.Original(i));
        FUZZ_CHECK(translation.has_value() && *translation == catalogue.Translation(i));
        // A translation used as a format (a forged catalogue's would be) is only copied.
        const std::string strText(catalogue.Translation(i));
        FUZZ_CHECK(FillPlaceholders(strText, {"a"}).size() <= strText.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const CMoFile catalogue(std::span<const unsigned char>(pData, nSize));
    if (!catalogue.IsValid()) {
        FUZZ_CHECK(catalogue.Count() == 0 && !catalogue.Find("").has_value());
        return 0;
    }
    CheckEveryEntryIsFound(catalogue);
    catalogue.Find("MSG_ENCRYPT\x04&Encrypt");
    return 0;
}

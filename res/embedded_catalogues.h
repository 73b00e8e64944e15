#pragma once
#include <cstddef>

// The compiled catalogues of the translations (po/*.po), built into the
// programs so that they speak every language without being installed. The
// catalogue embedder writes them at build time.
struct EmbeddedCatalogue {
    const char* pszLanguage;           // as po/LINGUAS names it: "de", "zh_CN"
    const unsigned char* pbScrambled;  // the .mo file, scrambled (res/catalogue_scramble.h)
    size_t nSize;
};

// Sorted by language.
extern const EmbeddedCatalogue kEmbeddedCatalogues[];
extern const size_t kEmbeddedCatalogueCount;

#pragma once
#include <span>

// The compiled catalogues of the translations are stored scrambled, as the
// English table is stored encoded, so that the programs hold no readable text
// of their messages in any language. Each byte is XORed with a keystream that
// depends on its position alone: the same call scrambles and unscrambles.
void ScrambleCatalogueBytes(std::span<unsigned char> bytes);

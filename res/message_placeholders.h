#pragma once
#include <cstddef>
#include <string_view>

// The '%' sequences of a message text, as the formatter and the encoder's
// checks both read them. A text holds either one single placeholder ("%s" or
// "%d"), or numbered ones in printf's positional form ("%1$s", "%2$d"), which
// a translation may put in another order; "%%" writes a percent sign.
struct PlaceholderToken {
    enum class Kind {
        Percent,   // "%%"
        Single,    // "%s" or "%d": the text's one argument
        Numbered,  // "%N$s" or "%N$d", N from 1 to 9
        Unknown,   // any other '%', a lone one at the end included
    };

    Kind kind = Kind::Unknown;
    size_t nLength = 1;    // the bytes the sequence takes, its '%' included
    int nNumber = 0;       // Single: 1; Numbered: N
    char cConversion = 0;  // Single and Numbered: 's' or 'd'
};

// The sequence that starts with the '%' at strText[nPos].
PlaceholderToken ReadPlaceholderToken(std::string_view strText, size_t nPos);

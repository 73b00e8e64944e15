/*
 * Checks the placeholders of a message text and sums them up as a string of conversions.
 * PlaceholderKinds reads each '%' sequence with ReadPlaceholderToken and feeds it to
 * CPlaceholderTally. The tally throws std::invalid_argument for an unknown sequence or for a mix
 * of single and numbered placeholders. Kinds then checks for gaps and returns, for example, "s"
 * for "%s" or "sd" for "%2$d then %1$s".
 */
#include "res/message_rules.h"

#include <stdexcept>

#include "res/message_placeholders.h"

namespace {

std::string NumberedName(int nNumber)
{
    return "%" + std::to_string(nNumber) + "$";
}

// The placeholders of a text as they are found: the one single placeholder's
// conversion, or the conversion of each number (a zero byte for a number not used).
class CPlaceholderTally {
public:
    void Add(const PlaceholderToken& token)
    {
        switch (token.kind) {
        case PlaceholderToken::Kind::Percent: m_bPercentSign = true; break;
        case PlaceholderToken::Kind::Single: AddSingle(token.cConversion); break;
        case PlaceholderToken::Kind::Numbered: AddNumbered(token.nNumber, token.cConversion); break;
        case PlaceholderToken::Kind::Unknown:
            throw std::invalid_argument("a '%' that starts no placeholder: a placeholder is %s, %d, or numbered "
                                        "from %1$s or %1$d to %9$s or %9$d; a percent sign is written %%");
        }
    }

    std::string Kinds() const
    {
        // Numbers never set stay as zero bytes: "%2$s" alone leaves index 0 empty and reports %1$
        // as missing.
        if (const size_t nGap = m_strNumbered.find('\0'); nGap != std::string::npos) {
            throw std::invalid_argument("placeholder " + NumberedName(static_cast<int>(nGap) + 1) +
                                        " is missing: the numbers start at 1 and leave none out");
        }
        const std::string strKinds = m_cSingle != 0 ? std::string(1, m_cSingle) : m_strNumbered;
        // "100%%" alone throws here, while "%s at 100%%" gives "s".
        if (strKinds.empty() && m_bPercentSign) {
            throw std::invalid_argument("a text without placeholders is shown as it stands: its percent sign is "
                                        "written %, not %%");
        }
        return strKinds;
    }

private:
    void AddSingle(char cConversion)
    {
        if (m_cSingle != 0) {
            throw std::invalid_argument("more than one placeholder without a number: number them, %1$s, %2$d ...");
        }
        if (!m_strNumbered.empty()) {
            throw std::invalid_argument("placeholders with and without a number in one text");
        }
        m_cSingle = cConversion;
    }

    void AddNumbered(int nNumber, char cConversion)
    {
        if (m_cSingle != 0) {
            throw std::invalid_argument("placeholders with and without a number in one text");
        }
        const size_t nIndex = static_cast<size_t>(nNumber - 1);
        // The string grows to the highest number seen, padded with zeros that Kinds later reports
        // as gaps; a first "%3$d" makes three bytes, only the last set.
        if (m_strNumbered.size() <= nIndex) {
            m_strNumbered.resize(nIndex + 1, '\0');
        }
        // Repeating a number with the same conversion is allowed, so "%1$s" may appear twice.
        if (m_strNumbered[nIndex] != '\0' && m_strNumbered[nIndex] != cConversion) {
            throw std::invalid_argument("placeholder " + NumberedName(nNumber) + " is used with two conversions");
        }
        m_strNumbered[nIndex] = cConversion;
    }

    bool m_bPercentSign = false;
    char m_cSingle = 0;
    std::string m_strNumbered;
};

}  // namespace

std::string PlaceholderKinds(std::string_view strText)
{
    CPlaceholderTally tally;
    for (size_t nPos = strText.find('%'); nPos != std::string_view::npos;) {
        const PlaceholderToken token = ReadPlaceholderToken(strText, nPos);
        tally.Add(token);
        // Searching resumes after the whole token, so the second '%' of "%%" is not read as a new
        // sequence.
        nPos = strText.find('%', nPos + token.nLength);
    }
    return tally.Kinds();
}

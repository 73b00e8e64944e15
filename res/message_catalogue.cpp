/*
 * Parses the readable message catalogue into a map from id to name and text. ParseMessageCatalogue
 * hands each line and its number to CCatalogueReader, which opens a message on an id line and
 * appends quoted continuation lines to it. A message's placeholders are checked only once another
 * kind of line, or the end of input, closes it. Line errors become std::runtime_error naming the
 * line, and ReadMessageCatalogueFile puts the path in front.
 */
#include "res/message_catalogue.h"

#include <charconv>
#include <fstream>
#include <stdexcept>

#include "res/message_rules.h"

namespace {

bool IsBlank(char c)
{
    // '\r' counts as blank because the file is read in binary mode, so a CRLF line keeps its '\r'
    // after std::getline.
    return c == ' ' || c == '\t' || c == '\r';
}

size_t SkipBlanks(const std::string& strLine, size_t nPos)
{
    while (nPos < strLine.size() && IsBlank(strLine[nPos])) {
        ++nPos;
    }
    return nPos;
}

char Unescape(char c)
{
    switch (c) {
    case '"':
    case '\\': return c;
    case 'n': return '\n';
    case 't': return '\t';
    default: throw std::invalid_argument(std::string("unknown escape \\") + c);
    }
}

// The quoted text starting at nPos; nPos ends just after the closing quote.
std::string ParseQuotedText(const std::string& strLine, size_t& nPos)
{
    if (nPos >= strLine.size() || strLine[nPos] != '"') {
        throw std::invalid_argument("the text must start with a double quote");
    }
    std::string strText;
    for (++nPos; nPos < strLine.size(); ++nPos) {
        const char c = strLine[nPos];
        if (c == '"') {
            ++nPos;
            return strText;
        }
        if (c == '\\') {
            // A backslash as the last character escapes nothing; breaking out leads to the
            // missing-quote error.
            if (++nPos == strLine.size()) {
                break;
            }
            strText += Unescape(strLine[nPos]);
        } else {
            strText += c;
        }
    }
    throw std::invalid_argument("the text has no closing double quote");
}

int32_t ParseId(const std::string& strLine, size_t& nPos)
{
    int32_t nId = 0;
    const char* pBegin = strLine.data() + nPos;
    // from_chars takes a leading '-' but not '+' or blanks, so "-3 NAME" gives id -3; a value
    // beyond int32_t gives result_out_of_range and throws.
    const auto [pEnd, error] = std::from_chars(pBegin, strLine.data() + strLine.size(), nId);
    if (error != std::errc() || pEnd == pBegin) {
        throw std::invalid_argument("the line must start with a message id");
    }
    nPos += static_cast<size_t>(pEnd - pBegin);
    return nId;
}

bool IsNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The name becomes a C++ constant: it must start with a capital and hold only
// capitals, digits and underscores.
std::string ParseName(const std::string& strLine, size_t& nPos)
{
    if (nPos >= strLine.size() || strLine[nPos] < 'A' || strLine[nPos] > 'Z') {
        throw std::invalid_argument("the name must start with a capital letter");
    }
    const size_t nBegin = nPos;
    while (nPos < strLine.size() && IsNameCharacter(strLine[nPos])) {
        ++nPos;
    }
    // The name stops at the first non-name character, and the blank check after it then rejects
    // "ABC-D", because '-' is not a blank.
    return strLine.substr(nBegin, nPos - nBegin);
}

void SkipSeparatingBlanks(const std::string& strLine, size_t& nPos, const char* pszBetween)
{
    const size_t nNext = SkipBlanks(strLine, nPos);
    // Zero blanks is an error, so "1NAME" fails here instead of running id and name together.
    if (nNext == nPos) {
        throw std::invalid_argument(std::string("blanks must separate ") + pszBetween);
    }
    nPos = nNext;
}

bool HasName(const MessageCatalogue& catalogue, const std::string& strName)
{
    for (const auto& entry : catalogue) {
        if (entry.second.strName == strName) {
            return true;
        }
    }
    return false;
}

// Reads the catalogue line by line. A message's text may go on over the lines
// that follow it, each a quoted part of its own; the message is checked once
// its text is whole.
class CCatalogueReader {
public:
    void ReadLine(const std::string& strLine, int nLine)
    {
        size_t nPos = SkipBlanks(strLine, 0);
        // A line whose first non-blank is a quote continues the open message, so Finish is not run
        // for it.
        if (nPos < strLine.size() && strLine[nPos] == '"') {
            ContinueText(strLine, nPos);
            return;
        }
        Finish();
        // Finish runs first, so a blank or comment line also closes the open message; a quoted
        // line after it then throws in ContinueText.
        if (nPos == strLine.size() || strLine[nPos] == '#')
            return;
        StartMessage(strLine, nPos, nLine);
    }

    // Checks the last message; throws std::runtime_error naming its line.
    MessageCatalogue TakeCatalogue()
    {
        Finish();
        return std::move(m_catalogue);
    }

private:
    void StartMessage(const std::string& strLine, size_t nPos, int nLine)
    {
        const int32_t nId = ParseId(strLine, nPos);
        SkipSeparatingBlanks(strLine, nPos, "the id from the name");
        std::string strName = ParseName(strLine, nPos);
        SkipSeparatingBlanks(strLine, nPos, "the name from the text");
        std::string strText = ParseTextToEnd(strLine, nPos);
        // The name is checked before the id, so a line repeating both reports the name.
        if (HasName(m_catalogue, strName)) {
            throw std::invalid_argument("the name " + strName + " is given twice");
        }
        if (!m_catalogue.emplace(nId, CatalogueMessage{std::move(strName), std::move(strText)}).second) {
            throw std::invalid_argument("message " + std::to_string(nId) + " is given twice");
        }
        m_nOpenId = nId;
        m_nOpenLine = nLine;
    }

    void ContinueText(const std::string& strLine, size_t nPos)
    {
        // Zero means no message is open: the quoted line is the first line, or it follows a blank
        // or comment line.
        if (m_nOpenLine == 0) {
            throw std::invalid_argument("a text that goes on must follow the line of its message directly");
        }
        // operator[] finds the entry that StartMessage emplaced for m_nOpenId; it inserts nothing.
        m_catalogue[m_nOpenId].strText += ParseTextToEnd(strLine, nPos);
    }

    // The text of the message just read is whole: its placeholders must keep the rules.
    void Finish()
    {
        if (m_nOpenLine == 0) {
            return;
        }
        const int nLine = m_nOpenLine;
        // Cleared before the check, so a throw leaves no message open.
        m_nOpenLine = 0;
        try {
            PlaceholderKinds(m_catalogue[m_nOpenId].strText);
        } catch (const std::invalid_argument& e) {
            // Converted to runtime_error so the invalid_argument handler in ParseMessageCatalogue
            // does not wrap it again with the current line, which is later than the message's own
            // line.
            throw std::runtime_error("line " + std::to_string(nLine) + ": " + e.what());
        }
    }

    static std::string ParseTextToEnd(const std::string& strLine, size_t& nPos)
    {
        std::string strText = ParseQuotedText(strLine, nPos);
        if (SkipBlanks(strLine, nPos) != strLine.size()) {
            throw std::invalid_argument("nothing may follow the closing double quote");
        }
        return strText;
    }

    MessageCatalogue m_catalogue;
    int32_t m_nOpenId = 0;
    int m_nOpenLine = 0;  // the line of the message whose text may go on; 0: none
};

}  // namespace

MessageCatalogue ParseMessageCatalogue(std::istream& in)
{
    CCatalogueReader reader;
    std::string strLine;
    // Lines count from 1, which keeps 0 free as the reader's no-open-message mark.
    for (int nLine = 1; std::getline(in, strLine); ++nLine) {
        try {
            reader.ReadLine(strLine, nLine);
        } catch (const std::invalid_argument& e) {
            throw std::runtime_error("line " + std::to_string(nLine) + ": " + e.what());
        }
    }
    return reader.TakeCatalogue();
}

MessageCatalogue ReadMessageCatalogueFile(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + strPath);
    }
    try {
        return ParseMessageCatalogue(in);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(strPath + ": " + e.what());
    }
}

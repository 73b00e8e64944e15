#include "res/message_catalogue.h"

#include <charconv>
#include <fstream>
#include <stdexcept>

namespace {

bool IsBlank(char c)
{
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
    case '\\':
        return c;
    case 'n':
        return '\n';
    case 't':
        return '\t';
    default:
        throw std::invalid_argument(std::string("unknown escape \\") + c);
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
    const auto [pEnd, error] = std::from_chars(pBegin, strLine.data() + strLine.size(), nId);
    if (error != std::errc() || pEnd == pBegin) {
        throw std::invalid_argument("the line must start with a message id");
    }
    nPos += static_cast<size_t>(pEnd - pBegin);
    return nId;
}

void AddMessageLine(const std::string& strLine, MessageCatalogue& catalogue)
{
    size_t nPos = SkipBlanks(strLine, 0);
    if (nPos == strLine.size() || strLine[nPos] == '#') {
        return;
    }
    const int32_t nId = ParseId(strLine, nPos);
    const size_t nTextPos = SkipBlanks(strLine, nPos);
    if (nTextPos == nPos) {
        throw std::invalid_argument("blanks must separate the id from the text");
    }
    nPos = nTextPos;
    std::string strText = ParseQuotedText(strLine, nPos);
    if (SkipBlanks(strLine, nPos) != strLine.size()) {
        throw std::invalid_argument("nothing may follow the closing double quote");
    }
    if (!catalogue.emplace(nId, std::move(strText)).second) {
        throw std::invalid_argument("message " + std::to_string(nId) + " is given twice");
    }
}

}  // namespace

MessageCatalogue ParseMessageCatalogue(std::istream& in)
{
    MessageCatalogue catalogue;
    std::string strLine;
    for (int nLine = 1; std::getline(in, strLine); ++nLine) {
        try {
            AddMessageLine(strLine, catalogue);
        } catch (const std::invalid_argument& e) {
            throw std::runtime_error("line " + std::to_string(nLine) + ": " + e.what());
        }
    }
    return catalogue;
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

/*
 * Parses test-vector files into records and converts between hexadecimal text and bytes.
 * ReadVectorFile reads the file line by line, keeping the current section and whether a paragraph
 * is open. At each paragraph's first field line it starts a new VectorRecord, and it fills the
 * record's map through ParseValue: quoted text is taken as raw bytes, anything else goes through
 * HexToBytes. A malformed line throws with the path and line number.
 */
#include "testkit/vector_file.h"

#include <fstream>
#include <stdexcept>

namespace {

// Strips spaces, tabs and carriage returns at both ends, so files with CRLF line ends parse alike;
// a line of only blanks comes back empty.
std::string Trim(const std::string& str)
{
    const auto nFirst = str.find_first_not_of(" \t\r");
    if (nFirst == std::string::npos)
        return {};
    const auto nLast = str.find_last_not_of(" \t\r");
    return str.substr(nFirst, nLast - nFirst + 1);
}

int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// The quotes are dropped and the text between them is taken as it stands, with no escapes: a value
// of "ab" gives the bytes a and b, and "" gives none.
Bytes ParseValue(const std::string& strValue)
{
    if (strValue.size() >= 2 && strValue.front() == '"' && strValue.back() == '"')
        return Bytes(strValue.begin() + 1, strValue.end() - 1);
    return HexToBytes(strValue);
}

}  // namespace

const Bytes& VectorRecord::Field(const std::string& strName) const
{
    const auto it = fields.find(strName);
    if (it == fields.end())
        throw std::out_of_range("record at line " + std::to_string(nLine) + " has no field " + strName);
    return it->second;
}

// Spaces are skipped anywhere, and digits of either case pair into bytes high nibble first: "0a
// 1B" gives 0x0A 0x1B, and "0 a" still gives 0x0A.
Bytes HexToBytes(const std::string& strHex)
{
    Bytes bytes;
    int nHigh = -1;
    for (char ch : strHex) {
        if (ch == ' ')
            continue;
        const int nDigit = HexDigit(ch);
        if (nDigit < 0)
            throw std::runtime_error("not a hexadecimal digit in \"" + strHex + "\"");
        if (nHigh < 0) {
            nHigh = nDigit;
        } else {
            bytes.push_back(static_cast<unsigned char>(nHigh << 4 | nDigit));
            nHigh = -1;
        }
    }
    if (nHigh >= 0)
        throw std::runtime_error("odd number of hexadecimal digits in \"" + strHex + "\"");
    return bytes;
}

// Upper-case digits with no separators, which HexToBytes reads back to the same bytes.
std::string BytesToHex(const Bytes& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string str;
    for (unsigned char b : bytes) {
        str.push_back(kDigits[b >> 4]);
        str.push_back(kDigits[b & 15]);
    }
    return str;
}

std::vector<VectorRecord> ReadVectorFile(const std::string& strPath)
{
    std::ifstream file(strPath);
    if (!file)
        throw std::runtime_error("cannot read " + strPath);

    std::vector<VectorRecord> records;
    std::string strSection;
    bool bInRecord = false;
    std::string strLine;
    // nLine counts from 1, matching an editor's line numbers in the messages.
    for (int nLine = 1; std::getline(file, strLine); ++nLine) {
        const std::string strText = Trim(strLine);
        // A blank or comment line closes the paragraph, so the next field line starts a new
        // record.
        if (strText.empty() || strText.front() == '#') {
            bInRecord = false;
            continue;
        }
        // A heading sets the section for the records after it and also closes the paragraph.
        if (strText.front() == '[' && strText.back() == ']') {
            strSection = strText.substr(1, strText.size() - 2);
            bInRecord = false;
            continue;
        }
        const auto nEquals = strText.find('=');
        if (nEquals == std::string::npos || strSection.empty())
            throw std::runtime_error(strPath + ":" + std::to_string(nLine) + ": expected Name = value");
        if (!bInRecord) {
            // The record keeps its section and the line of its first field, which Field's error
            // message reports.
            records.push_back(VectorRecord{strSection, nLine, {}});
            bInRecord = true;
        }
        // Name and value split at the first "=", so a quoted value may itself contain "="; a name
        // given twice in one record throws.
        const std::string strName = Trim(strText.substr(0, nEquals));
        if (!records.back().fields.emplace(strName, ParseValue(Trim(strText.substr(nEquals + 1)))).second)
            throw std::runtime_error(strPath + ":" + std::to_string(nLine) + ": " + strName + " given twice");
    }
    return records;
}

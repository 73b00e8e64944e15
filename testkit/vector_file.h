#pragma once
#include <map>
#include <string>
#include <vector>

#include "testkit/bytes.h"

// One test vector: the named fields of one paragraph of a vector file.
struct VectorRecord {
    std::string strSection;  // the [Name] heading above it
    int nLine = 0;           // where the record starts, for failure messages
    std::map<std::string, Bytes> fields;

    // The named field; throws std::out_of_range naming the record when it is missing.
    const Bytes& Field(const std::string& strName) const;
};

// Reads a file of "[Section]" headings and paragraphs of "Name = value" lines.
// A value is hexadecimal (spaces allowed) or text in double quotes; "#" starts a
// comment line; blank and comment lines end a paragraph. Throws std::runtime_error on a file that cannot be read or parsed.
std::vector<VectorRecord> ReadVectorFile(const std::string& strPath);

Bytes HexToBytes(const std::string& strHex);
std::string BytesToHex(const Bytes& bytes);

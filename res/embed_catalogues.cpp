// Build-time tool: writes the C++ source that carries the compiled catalogues
// of the translations (the .mo files msgfmt made from po/), scrambled, after
// checking that each one reads as a catalogue.
//
//   zelta_catalogue_embedder OUTPUT.cpp LANGUAGE=FILE.mo...

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "res/build_output.h"
#include "res/catalogue_scramble.h"
#include "res/mo_file.h"

namespace {

std::vector<unsigned char> ReadBytes(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + strPath);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw std::runtime_error("cannot read " + strPath);
    return bytes;
}

// A language's name becomes part of a C++ name: letters and '_' only.
void CheckLanguageName(const std::string& strLanguage)
{
    if (strLanguage.empty())
        throw std::runtime_error("a catalogue without a language");
    for (const char c : strLanguage) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'))
            throw std::runtime_error("the language '" + strLanguage + "' is not a name such as de or zh_CN");
    }
}

std::map<std::string, std::vector<unsigned char>> ReadCatalogues(int nArgs, char** apszArgs)
{
    std::map<std::string, std::vector<unsigned char>> catalogues;
    for (int i = 2; i < nArgs; ++i) {
        const std::string strArg = apszArgs[i];
        const size_t nEquals = strArg.find('=');
        if (nEquals == std::string::npos)
            throw std::runtime_error("'" + strArg + "' is not LANGUAGE=FILE.mo");
        const std::string strLanguage = strArg.substr(0, nEquals);
        CheckLanguageName(strLanguage);
        std::vector<unsigned char> bytes = ReadBytes(strArg.substr(nEquals + 1));
        if (!CMoFile(bytes).IsValid())
            throw std::runtime_error(strArg.substr(nEquals + 1) + " is not a compiled catalogue this program reads");
        if (!catalogues.emplace(strLanguage, std::move(bytes)).second)
            throw std::runtime_error("the language " + strLanguage + " is given twice");
    }
    return catalogues;
}

// Every byte as a hex escape, 32 to a line.
std::string ToEscapedLiteral(const std::vector<unsigned char>& bytes)
{
    std::string strLiteral;
    char szByte[8];
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 32 == 0)
            strLiteral += i == 0 ? "    \"" : "\"\n    \"";
        std::snprintf(szByte, sizeof szByte, "\\x%02X", bytes[i]);
        strLiteral += szByte;
    }
    return strLiteral.empty() ? "    \"\"" : strLiteral + "\"";
}

std::string WriteSource(std::map<std::string, std::vector<unsigned char>> catalogues)
{
    std::ostringstream out;
    out << "// Written by zelta_catalogue_embedder from po/. Do not edit.\n"
        << "#include \"res/embedded_catalogues.h\"\n\n"
        << "namespace {\n\n";
    for (auto& [strLanguage, bytes] : catalogues) {
        ScrambleCatalogueBytes(bytes);
        out << "const char kCatalogue_" << strLanguage << "[] =\n" << ToEscapedLiteral(bytes) << ";\n\n";
    }
    out << "}  // namespace\n\n"
        << "const EmbeddedCatalogue kEmbeddedCatalogues[] = {\n";
    for (const auto& [strLanguage, bytes] : catalogues) {
        out << "    {\"" << strLanguage << "\", reinterpret_cast<const unsigned char*>(kCatalogue_" << strLanguage
            << "), " << bytes.size() << "},\n";
    }
    out << "};\n\n"
        << "const size_t kEmbeddedCatalogueCount = " << catalogues.size() << ";\n";
    return out.str();
}

}  // namespace

int main(int nArgs, char** apszArgs)
{
    if (nArgs < 3) {
        std::cerr << "usage: zelta_catalogue_embedder OUTPUT.cpp LANGUAGE=FILE.mo...\n";
        return 2;
    }
    try {
        WriteFileWhole(apszArgs[1], WriteSource(ReadCatalogues(nArgs, apszArgs)));
    } catch (const std::exception& e) {
        std::cerr << "zelta_catalogue_embedder: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

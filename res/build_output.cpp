/*
 * Writes a whole file through a temporary beside it, removing the temporary on any failure.
 */
#include "res/build_output.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

void WriteFileWhole(const std::string& strPath, const std::string& strContents)
{
    const std::string strTemporary = strPath + ".tmp";
    {
        std::ofstream out(strTemporary, std::ios::binary | std::ios::trunc);
        out << strContents;
        out.close();
        // Checking after close also catches errors from the final flush.
        if (!out) {
            std::remove(strTemporary.c_str());
            throw std::runtime_error("cannot write " + strTemporary);
        }
    }
    // On failure, strPath is left untouched and the temporary is removed.
    if (std::rename(strTemporary.c_str(), strPath.c_str()) != 0) {
        std::remove(strTemporary.c_str());
        throw std::runtime_error("cannot rename " + strTemporary + " to " + strPath);
    }
}

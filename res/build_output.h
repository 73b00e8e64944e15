#pragma once
#include <string>

// Build-time tools' output: strContents written beside strPath and renamed over
// it, so that a failed run never leaves a half-written file that the build
// would take as up to date. Throws std::runtime_error naming the file.
void WriteFileWhole(const std::string& strPath, const std::string& strContents);

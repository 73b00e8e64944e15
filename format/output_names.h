#pragma once
#include <string>

// The name a source gets in the folder of --to-dir, made from its own last
// component: ".enc" added when encrypting; when decrypting, ".enc" taken away
// (in any letter case), or ".dec" added when the name has no such ending or
// would be nothing, "." or ".." without it.
std::string BatchDestinationName(const std::string& strSource, bool bEncrypting);

// strFolder joined with that name.
std::string BatchDestination(const std::string& strFolder, const std::string& strSource, bool bEncrypting);

// That name in strSource's own folder: the destination the window suggests for
// the source the user chose ("letters.odt.enc" beside "letters.odt").
std::string DestinationBesideSource(const std::string& strSource, bool bEncrypting);

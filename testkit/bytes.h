#pragma once
#include <vector>

// The bytes of a file, a chunk or a record, as the tests and the fuzz targets pass them.
using Bytes = std::vector<unsigned char>;

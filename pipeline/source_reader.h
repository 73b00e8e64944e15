#pragma once
#include <cstddef>
#include <functional>

// Fills pBuffer with exactly nLength bytes of the source, the next ones in order,
// or throws the failure that ends the job. The pipeline calls it from its reader
// thread, one call at a time; it knows nothing of jobs, files or messages.
using SourceReader = std::function<void(unsigned char* pBuffer, size_t nLength)>;

#include "jobs/secure_wipe.h"

void SecureWipe(std::vector<unsigned char>& bytes)
{
    // The whole capacity: a buffer shortened earlier keeps the old bytes behind its end.
    bytes.resize(bytes.capacity());
    SecureWipe(bytes.data(), bytes.size());
    bytes.clear();
}

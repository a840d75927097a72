// BZ2LIB: present so that the program knows bzip2 archives can be read; the
// tar plugin does the reading.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) int BZ2LibVersion(void)
{
    return 1;
}
